// Mirvane.exe started as a user starts it, and what a test reads of it:
// its windows, log, settings file, Run value, tray menu and the screen.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/win/top_down_bitmap.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/utf16.h"
#include "test-support/src/win/input_helper.h"

namespace mirvane_lib::win::app::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using mirvane_lib::testing_support::top_down_bitmap;

// Names the program's folder under both the roaming and the local application data.
inline constexpr wchar_t kIdentifier[] = L"com.korvath.mirvane";
inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Gives an empty path when the lookup fails. The buffer has to be freed in either case, and
// CoTaskMemFree accepts null.
inline fs::path known_folder(REFKNOWNFOLDERID id) {
    PWSTR raw = nullptr;
    fs::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &raw))) folder = raw;
    CoTaskMemFree(raw);
    return folder;
}

inline fs::path data_dir() { return known_folder(FOLDERID_RoamingAppData) / kIdentifier; }
// Lies under the local data, not in data_dir(), so clearing the settings does not clear the log;
// SetUp removes each.
inline fs::path log_file() {
    return known_folder(FOLDERID_LocalAppData) / kIdentifier / "logs" / "mirvane.log";
}

// Finds the program relative to the running test: for C:\t\tests.exe it gives
// C:\t\exe\Mirvane.exe. The resize keeps the last backslash.
inline std::wstring program_path() {
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring path = own;
    path.resize(path.rfind(L'\\') + 1);
    return path + L"exe\\Mirvane.exe";
}

// A file that does not exist yet reads as empty text, which lets callers poll a log before the
// program has made it. Binary mode keeps image bytes unchanged.
inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Moves on by one character after a match, so overlapping ones count: "aa" occurs twice in "aaa".
inline std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Pumps messages between tries instead of sleeping, so that windows of the test's own thread, such
// as the pattern, go on painting while it waits.
template <typename Check>
bool eventually(Check check, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (check()) return true;
        test_support::win::pump_messages_for(50);
    }
    // One more try after the deadline, so the check runs at least once even with a limit of zero.
    return check();
}

// A visible top-level window of the process with this class.
inline HWND window_of(DWORD pid, const wchar_t* class_name, bool visible_only = true) {
    // Carries the query in and the result out through the LPARAM, because a lambda used as a
    // Windows callback cannot capture.
    struct Search {
        DWORD pid;
        const wchar_t* class_name;
        bool visible_only;
        HWND found;
    } search{pid, class_name, visible_only, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            wchar_t name[64] = {};
            GetClassNameW(hwnd, name, 64);
            if (owner == s.pid && wcscmp(name, s.class_name) == 0 &&
                (!s.visible_only || IsWindowVisible(hwnd))) {
                s.found = hwnd;
                // Ends the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// One run of the program.
class Program {
public:
    explicit Program(const std::wstring& arguments) {
        // The path is quoted as it may hold spaces. The command line is a named string because
        // CreateProcessW needs a buffer it may write to.
        std::wstring command = L"\"" + program_path() + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (CreateProcessW(program_path().c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                           nullptr, nullptr, &startup, &info)) {
            CloseHandle(info.hThread);
            process_.reset(info.hProcess);
            pid_ = info.dwProcessId;
        }
    }
    // Keeps a failed test from leaving its program running into the next one. Termination is
    // asynchronous, hence the wait. After a normal exit this does nothing.
    ~Program() {
        if (process_ && running()) {
            TerminateProcess(process_.get(), 99);
            WaitForSingleObject(process_.get(), 5000);
        }
    }
    // False when the process could not be created; check it before using the methods that wait on
    // the handle.
    bool started() const { return static_cast<bool>(process_); }
    DWORD pid() const { return pid_; }
    bool running() const { return WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }
    // The exit code once it has ended within `limit`; none while it runs.
    std::optional<DWORD> exit_code(std::chrono::milliseconds limit) const {
        if (WaitForSingleObject(process_.get(), static_cast<DWORD>(limit.count())) !=
            WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD code = 0;
        GetExitCodeProcess(process_.get(), &code);
        return code;
    }
    HWND window(const wchar_t* class_name) const { return window_of(pid_, class_name); }

private:
    // While this handle is open Windows does not reuse the process id, so window searches by pid_
    // cannot hit another process.
    mv_core::win::UniqueKernelHandle process_;
    DWORD pid_ = 0;
};

// Waits up to ten seconds by itself, so a check for a missing line takes that long, and inside
// another eventually() a single try can.
inline bool log_has(const std::string& part, std::size_t times = 1) {
    return eventually([&] { return count_of(read_file(log_file()), part) >= times; });
}

// Where the notification area shows the program's icon: the right end of
// Wine's taskbar, where the first icon sits.
inline std::optional<POINT> tray_point() {
    const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    RECT rect{};
    if (!taskbar || !GetWindowRect(taskbar, &rect)) return std::nullopt;
    // Ten pixels in from the right edge, halfway down the bar.
    return POINT{rect.right - 10, (rect.top + rect.bottom) / 2};
}

inline HWND open_menu() {
    const auto at = tray_point();
    if (!at || !test_support::win::move_mouse(at->x, at->y) ||
        !test_support::win::xdotool("click 3")) {
        return nullptr;
    }
    HWND menu = nullptr;
    eventually(
        [&] {
            // #32768 is the system's class for popup menus; the search spans the whole desktop,
            // not one process.
            menu = FindWindowW(L"#32768", nullptr);
            return menu && IsWindowVisible(menu);
        },
        5s);
    return menu;
}

// The 23-entry menu: 20 items and 3 separators, at these positions.
inline constexpr int kItems = 20;
inline constexpr int kSeparatorsAt[] = {13, 17, 21};

// Opens the tray menu and clicks the entry at `index`. Its place comes from
// the menu window's height: separators are half a menu line high.
inline bool choose(int index) {
    // With a client height of 391 and a menu line of 18, a separator is 9, an item (391 - 27) / 20
    // = 18 and the margin (391 - 360 - 27) / 2 = 2. Entry 14 then starts at 2 + 13 * 18 + 9 = 245
    // and is clicked at 254, its middle.
    const HWND menu = open_menu();
    if (!menu) return false;
    Sleep(300);
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect(menu, &client) || !ClientToScreen(menu, &origin)) return false;
    const int separator = GetSystemMetrics(SM_CYMENUSIZE) / 2;
    const int item = (client.bottom - 3 * separator) / kItems;
    // What the whole-number division leaves over is split between top and bottom.
    const int margin = (client.bottom - kItems * item - 3 * separator) / 2;
    int y = origin.y + margin;
    for (int i = 0; i < index; ++i) {
        const bool is_separator = std::find(std::begin(kSeparatorsAt), std::end(kSeparatorsAt),
                                            i) != std::end(kSeparatorsAt);
        y += is_separator ? separator : item;
    }
    y += item / 2;
    return test_support::win::move_mouse(origin.x + client.right / 2, y) &&
           test_support::win::xdotool("click 1");
}

// Positions count the separators, so exit is 22 although it is the twentieth item.
inline constexpr int kRegionEntry = 0;
inline constexpr int kDelayEntry = 5;
inline constexpr int kStartupEntry = 20;
inline constexpr int kExitEntry = 22;

// Tries a real key press first and, if the overlay is still visible after three seconds, posts the
// key straight to its window, which needs no keyboard focus. False also means that no overlay was
// open.
inline bool cancel_overlay(const Program& program) {
    const HWND overlay = program.window(L"MirvaneOverlay");
    if (!overlay) return false;
    test_support::win::press_key("Escape");
    if (eventually([&] { return !program.window(L"MirvaneOverlay"); }, 3s)) return true;
    PostMessageW(overlay, WM_KEYDOWN, VK_ESCAPE, 0);
    return eventually([&] { return !program.window(L"MirvaneOverlay"); }, 3s);
}

inline std::optional<std::wstring> run_value() {
    wchar_t data[1024] = {};
    // The size is in bytes, not characters. A value that is absent, not a plain string or too long
    // for the buffer gives none; RegGetValueW ends the text with a null.
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Mirvane", RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(data);
}

// A topmost window painted so that no two neighbouring pixels are alike:
// what a capture of it holds can be told apart pixel by pixel.
class PatternWindow {
public:
    PatternWindow(int x, int y, int width, int height) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &PatternWindow::procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"MvTestPattern";
        // Fails harmlessly when an earlier pattern in this process has registered the class; the
        // window is then made from that one.
        RegisterClassW(&wc);
        // A popup without a frame, so the painted client area fills the whole given rectangle.
        hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"MvTestPattern", L"", WS_POPUP,
                                x, y, width, height, nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
        // Paints at once; the pumping after it gives the screen time to show the result before a
        // test grabs it.
        UpdateWindow(hwnd_);
        test_support::win::pump_messages_for(300);
    }
    ~PatternWindow() {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    bool shown() const { return hwnd_ && IsWindowVisible(hwnd_); }

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
        if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wparam, lparam);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT client{};
        GetClientRect(hwnd, &client);
        const int w = client.right;
        const int h = client.bottom;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Blue follows x, green follows y and red their sum. A step right shifts blue by 7
                // and a step down shifts green by 5, modulo 256, so neighbours differ. At client
                // point (60, 40) the bytes are blue 420 & 255 = 164, green 200 and red 300 & 255 =
                // 44; one pixel right, blue is 171.
                pixels[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint32_t>(
                    ((x * 7) & 255) | (((y * 5) & 255) << 8) | (((x + y) * 3 & 255) << 16));
            }
        }
        const BITMAPINFO info = top_down_bitmap(w, h);
        SetDIBitsToDevice(dc, 0, 0, w, h, 0, 0, 0, h, pixels.data(), &info, DIB_RGB_COLORS);
        EndPaint(hwnd, &paint);
        return 0;
    }

    HWND hwnd_ = nullptr;
};

// The screen's pixels in a rectangle, four bytes each (blue, green, red,
// unused), rows top down.
inline std::vector<std::uint8_t> grab_screen(int x, int y, int width, int height) {
    // Starts as zeros, which is what the caller gets if the bitmap cannot be made.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = top_down_bitmap(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
        // GDI may batch drawing calls; without the flush the copy could read the bits before the
        // blit has reached them.
        GdiFlush();
        std::memcpy(out.data(), bits, out.size());
        // A bitmap cannot be deleted while selected, and its bits go with it, so the copy above
        // comes first.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return out;
}

// The paths of the file list on the clipboard.
inline std::vector<std::string> clipboard_files() {
    std::vector<std::string> out;
    if (!OpenClipboard(nullptr)) return out;
    // The clipboard keeps ownership of the handle, so it is not freed here, and the names are
    // copied out before the clipboard closes. A clipboard that is busy or holds no files gives an
    // empty list.
    if (auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP))) {
        // This index asks for the number of files instead of a name.
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            wchar_t name[MAX_PATH] = {};
            DragQueryFileW(drop, i, name, MAX_PATH);
            out.push_back(mv_core::win::to_utf8(name));
        }
    }
    CloseClipboard();
    return out;
}

// Every test starts as a new user would: no settings, no log, no Run value.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here also keeps the test body from running.
        ASSERT_TRUE(fs::exists(program_path()));
        std::error_code ignored;
        fs::remove_all(data_dir(), ignored);
        fs::remove(log_file(), ignored);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Mirvane");
    }
    // Runs after a failed test too, so no startup entry stays behind for the user. Settings and
    // log remain until the next SetUp.
    void TearDown() override { RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Mirvane"); }

    // The path as the inside of a JSON string.
    static std::string json_path(const fs::path& path) {
        // Doubles backslashes, turning C:\a into C:\\a. Quotes need no care, as Windows paths
        // cannot contain them.
        std::string escaped;
        for (const char c : mv_core::win::to_utf8(path.wstring())) {
            if (c == '\\') escaped += '\\';
            escaped += c;
        }
        return escaped;
    }

    static void write_config(const std::string& json) {
        // SetUp has removed the folder, so it is made anew. The stream is a temporary that closes
        // at the end of its statement, so the file is complete before a program started afterwards
        // reads it.
        fs::create_directories(data_dir());
        std::ofstream(data_dir() / "config.json", std::ios::binary) << json;
    }
};

}  // namespace mirvane_lib::win::app::test
