// Mirvane.exe itself, started as a user starts it: its log, its settings
// file, its hot keys, its tray icon and menu, a second start and the exit.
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

#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/utf16.h"
#include "test-support/src/win/input_helper.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr wchar_t kIdentifier[] = L"com.korvath.mirvane";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

fs::path known_folder(REFKNOWNFOLDERID id) {
    PWSTR raw = nullptr;
    fs::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &raw))) folder = raw;
    CoTaskMemFree(raw);
    return folder;
}

fs::path data_dir() { return known_folder(FOLDERID_RoamingAppData) / kIdentifier; }
fs::path log_file() {
    return known_folder(FOLDERID_LocalAppData) / kIdentifier / "logs" / "mirvane.log";
}

std::wstring program_path() {
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring path = own;
    path.resize(path.rfind(L'\\') + 1);
    return path + L"exe\\Mirvane.exe";
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

template <typename Check>
bool eventually(Check check, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (check()) return true;
        test_support::win::pump_messages_for(50);
    }
    return check();
}

// A visible top-level window of the process with this class.
HWND window_of(DWORD pid, const wchar_t* class_name, bool visible_only = true) {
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
    ~Program() {
        if (process_ && running()) {
            TerminateProcess(process_.get(), 99);
            WaitForSingleObject(process_.get(), 5000);
        }
    }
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
    mv_core::win::UniqueKernelHandle process_;
    DWORD pid_ = 0;
};

bool log_has(const std::string& part, std::size_t times = 1) {
    return eventually([&] { return count_of(read_file(log_file()), part) >= times; });
}

// Where the notification area shows the program's icon: the right end of
// Wine's taskbar, where the first icon sits.
std::optional<POINT> tray_point() {
    const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    RECT rect{};
    if (!taskbar || !GetWindowRect(taskbar, &rect)) return std::nullopt;
    return POINT{rect.right - 10, (rect.top + rect.bottom) / 2};
}

HWND open_menu() {
    const auto at = tray_point();
    if (!at || !test_support::win::move_mouse(at->x, at->y) ||
        !test_support::win::xdotool("click 3")) {
        return nullptr;
    }
    HWND menu = nullptr;
    eventually(
        [&] {
            menu = FindWindowW(L"#32768", nullptr);
            return menu && IsWindowVisible(menu);
        },
        5s);
    return menu;
}

// The 23-entry menu: 20 items and 3 separators, at these positions.
constexpr int kItems = 20;
constexpr int kSeparatorsAt[] = {13, 17, 21};

// Opens the tray menu and clicks the entry at `index`. Its place comes from
// the menu window's height: separators are half a menu line high.
bool choose(int index) {
    const HWND menu = open_menu();
    if (!menu) return false;
    Sleep(300);
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect(menu, &client) || !ClientToScreen(menu, &origin)) return false;
    const int separator = GetSystemMetrics(SM_CYMENUSIZE) / 2;
    const int item = (client.bottom - 3 * separator) / kItems;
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

constexpr int kRegionEntry = 0;
constexpr int kDelayEntry = 5;
constexpr int kStartupEntry = 20;
constexpr int kExitEntry = 22;

bool cancel_overlay(const Program& program) {
    const HWND overlay = program.window(L"MirvaneOverlay");
    if (!overlay) return false;
    test_support::win::press_key("Escape");
    if (eventually([&] { return !program.window(L"MirvaneOverlay"); }, 3s)) return true;
    PostMessageW(overlay, WM_KEYDOWN, VK_ESCAPE, 0);
    return eventually([&] { return !program.window(L"MirvaneOverlay"); }, 3s);
}

std::optional<std::wstring> run_value() {
    wchar_t data[1024] = {};
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Mirvane", RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(data);
}

// A 32-bit bitmap of rows top down.
BITMAPINFO top_down_bitmap(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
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
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"MvTestPattern", L"", WS_POPUP,
                                x, y, width, height, nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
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
std::vector<std::uint8_t> grab_screen(int x, int y, int width, int height) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = top_down_bitmap(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
        GdiFlush();
        std::memcpy(out.data(), bits, out.size());
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return out;
}

// The paths of the file list on the clipboard.
std::vector<std::string> clipboard_files() {
    std::vector<std::string> out;
    if (!OpenClipboard(nullptr)) return out;
    if (auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP))) {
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
        ASSERT_TRUE(fs::exists(program_path()));
        std::error_code ignored;
        fs::remove_all(data_dir(), ignored);
        fs::remove(log_file(), ignored);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Mirvane");
    }
    void TearDown() override { RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Mirvane"); }

    // The path as the inside of a JSON string.
    static std::string json_path(const fs::path& path) {
        std::string escaped;
        for (const char c : mv_core::win::to_utf8(path.wstring())) {
            if (c == '\\') escaped += '\\';
            escaped += c;
        }
        return escaped;
    }

    static void write_config(const std::string& json) {
        fs::create_directories(data_dir());
        std::ofstream(data_dir() / "config.json", std::ios::binary) << json;
    }
};

TEST_F(ProgramTest, StartsIntoTheTrayAndAnswersItsHotKeysASecondStartAndExit) {
    // Another program holds Ctrl+PrintScreen, the full-screen hot key.
    ASSERT_TRUE(RegisterHotKey(nullptr, 77, MOD_CONTROL | MOD_NOREPEAT, VK_SNAPSHOT));
    Program program(L"--tray");
    ASSERT_TRUE(program.started());

    EXPECT_TRUE(log_has("INFO  [mirvane_lib::app] Mirvane 0.1.0 starting (os "));
    EXPECT_TRUE(log_has("Registered", 8)) << read_file(log_file());
    EXPECT_TRUE(log_has("hotkey Fullscreen: InUse")) << read_file(log_file());
    EXPECT_TRUE(eventually([&] { return window_of(program.pid(), L"MirvaneTray", false); }));
    EXPECT_TRUE(eventually([] {
        return read_file(data_dir() / "config.json").find("\"firstRunDone\": true") !=
               std::string::npos;
    }));
    // "--tray" shows no window.
    EXPECT_FALSE(program.window(L"MirvaneFrame"));
    UnregisterHotKey(nullptr, 77);

    // Print Screen is the region hot key.
    ASSERT_TRUE(test_support::win::press_key("Print"));
    EXPECT_TRUE(eventually([&] { return program.window(L"MirvaneOverlay"); }));
    EXPECT_TRUE(cancel_overlay(program));

    // A second start hands its capture over to the first and ends.
    Program second(L"--capture=region");
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.exit_code(20s), 0u);
    EXPECT_TRUE(eventually([&] { return program.window(L"MirvaneOverlay"); }));
    EXPECT_TRUE(cancel_overlay(program));

    // The tray menu's region entry opens the overlay too.
    ASSERT_TRUE(choose(kRegionEntry));
    EXPECT_TRUE(eventually([&] { return program.window(L"MirvaneOverlay"); }));
    EXPECT_TRUE(cancel_overlay(program));

    // After the taskbar comes back, the icon is there again.
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    Sleep(500);
    const HWND menu = open_menu();
    ASSERT_TRUE(menu);
    // A click elsewhere closes the menu unchosen.
    ASSERT_TRUE(test_support::win::move_mouse(400, 5) && test_support::win::xdotool("click 1"));
    EXPECT_TRUE(eventually([&] { return !IsWindowVisible(menu); }, 5s));

    ASSERT_TRUE(choose(kExitEntry));
    EXPECT_EQ(program.exit_code(15s), 0u);
    EXPECT_TRUE(log_has("INFO  [mirvane_lib::app] exit"));
}

TEST_F(ProgramTest, ClosingTheMainWindowKeepsItInTheTrayAndTheStartupItemSwitchesTheRunValue) {
    Program program(L"");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(eventually([&] { return program.window(L"MirvaneFrame"); }));
    ASSERT_TRUE(log_has("hotkey Gif: Registered"));
    PostMessageW(program.window(L"MirvaneFrame"), WM_CLOSE, 0, 0);
    EXPECT_TRUE(eventually([&] { return !program.window(L"MirvaneFrame"); }));
    // The hot keys are registered again once the window is gone; the
    // program stays.
    EXPECT_TRUE(log_has("hotkey Gif: Registered", 2));
    Sleep(500);
    EXPECT_TRUE(program.running());

    ASSERT_TRUE(choose(kStartupEntry));
    EXPECT_TRUE(eventually([] { return run_value().has_value(); }, 5s));
    const auto value = run_value();
    ASSERT_TRUE(value);
    EXPECT_NE(value->find(L"Mirvane.exe\" --tray"), std::wstring::npos);
    EXPECT_TRUE(eventually([] {
        return read_file(data_dir() / "config.json").find("\"launchAtStartup\": true") !=
               std::string::npos;
    }));
    Sleep(300);
    ASSERT_TRUE(choose(kStartupEntry));
    EXPECT_TRUE(eventually([] { return !run_value().has_value(); }, 5s));

    ASSERT_TRUE(choose(kExitEntry));
    EXPECT_EQ(program.exit_code(15s), 0u);
}

TEST_F(ProgramTest, WithCloseToTrayOffClosingTheMainWindowQuits) {
    write_config(R"({"general": {"closeToTray": false}})");
    Program program(L"--settings");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(eventually([&] { return program.window(L"MirvaneFrame"); }));
    PostMessageW(program.window(L"MirvaneFrame"), WM_CLOSE, 0, 0);
    EXPECT_EQ(program.exit_code(15s), std::optional<DWORD>(0));
    const std::string log = read_file(log_file());
    EXPECT_NE(log.find("INFO  [mirvane_lib::app] exit"), std::string::npos);
    // Quitting came first, so the destroyed window registered nothing again.
    EXPECT_EQ(count_of(log, "hotkey Gif: "), 1u) << log;
}

TEST_F(ProgramTest, QuitDuringACountdownEndsWithinTheBound) {
    // A ten-second countdown before the capture.
    write_config(R"({"capture": {"delaySeconds": 10}, "state": {"firstRunDone": true}})");
    Program program(L"--tray");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(log_has("hotkey Gif: Registered"));
    ASSERT_TRUE(choose(kDelayEntry));
    ASSERT_TRUE(eventually([&] { return program.window(L"MirvaneCountdown"); }, 5s));
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(choose(kExitEntry));
    // It ends before the countdown would have: quitting does not wait for
    // it (the stop wait's own bound is shorter, but a loaded machine adds
    // the menu's and the desktop's time to it).
    const auto code = program.exit_code(10s);
    EXPECT_EQ(code, std::optional<DWORD>(0));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s);
    // The settings file the user wrote is left as it was.
    EXPECT_NE(read_file(data_dir() / "config.json").find("\"delaySeconds\": 10"),
              std::string::npos);
}

TEST_F(ProgramTest, CommandLineWithoutTrayShowsTheMainWindowAndSecondStartWithTrayToo) {
    Program program(L"--tray");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(log_has("hotkey Gif: Registered"));
    EXPECT_FALSE(program.window(L"MirvaneFrame"));
    Program second(L"--tray");
    EXPECT_EQ(second.exit_code(20s), 0u);
    // A second start with "--tray" alone still shows the main window.
    EXPECT_TRUE(eventually([&] { return program.window(L"MirvaneFrame"); }));
    ASSERT_TRUE(choose(kExitEntry));
    EXPECT_EQ(program.exit_code(15s), 0u);
}

TEST_F(ProgramTest, PrintScreenAndADragGiveAFileOfExactlyTheDraggedPixels) {
    const fs::path shots = fs::temp_directory_path() / "mv-program-shots";
    std::error_code ignored;
    fs::remove_all(shots, ignored);
    write_config(R"({"output": {"autoSave": true, "clipboard": "both", "saveDir": ")" +
                 json_path(shots) + R"(", "filePattern": "Shot_{w}x{h}"},
                     "capture": {"showPreview": false}, "state": {"firstRunDone": true}})");
    PatternWindow pattern(60, 40, 640, 440);
    ASSERT_TRUE(pattern.shown());
    Program program(L"--tray");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(log_has("hotkey Gif: Registered"));
    test_support::win::pump_messages_for(300);
    const std::vector<std::uint8_t> expected = grab_screen(120, 80, 400, 300);

    ASSERT_TRUE(test_support::win::press_key("Print"));
    ASSERT_TRUE(eventually([&] { return program.window(L"MirvaneOverlay"); }));
    Sleep(300);
    ASSERT_TRUE(test_support::win::drag(120, 80, 519, 379));

    const fs::path file = shots / "Shot_400x300.png";
    ASSERT_TRUE(eventually([&] { return log_has("perf mode=Region 400x300 "); }, 20s))
        << read_file(log_file());
    ASSERT_TRUE(fs::exists(file));
    auto decoded = mv_core::image::png::decode_png(
        [&] {
            const std::string bytes = read_file(file);
            return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
        }(),
        1u << 24);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width(), 400u);
    ASSERT_EQ(decoded->height(), 300u);
    std::size_t different = 0;
    const auto got = decoded->pixels();
    for (std::size_t i = 0; i < expected.size(); i += 4) {
        if (got[i] != expected[i] || got[i + 1] != expected[i + 1] ||
            got[i + 2] != expected[i + 2]) {
            ++different;
        }
    }
    EXPECT_EQ(different, 0u);
    EXPECT_NE(expected[0], expected[4]);  // the pattern, not a plain desktop
    EXPECT_EQ(clipboard_files(), std::vector<std::string>{mv_core::win::to_utf8(file.wstring())});
    EXPECT_TRUE(log_has("INFO  [mirvane_lib::postprocess] saved "));

    ASSERT_TRUE(choose(kExitEntry));
    EXPECT_EQ(program.exit_code(15s), 0u);
    const std::string settings = read_file(data_dir() / "config.json");
    EXPECT_NE(settings.find("\"captured\": true"), std::string::npos) << settings;
    fs::remove_all(shots, ignored);
}

TEST_F(ProgramTest, TheGifHotKeyTwiceSavesARecordingPutsTheFileOnTheClipboardAndOpensItsCard) {
    const fs::path shots = fs::temp_directory_path() / "mv-program-gifs";
    std::error_code ignored;
    fs::remove_all(shots, ignored);
    write_config(R"({"output": {"autoSave": true, "clipboard": "both", "saveDir": ")" +
                 json_path(shots) + R"(", "filePattern": "Rec_{w}x{h}"},
                     "capture": {"showPreview": false, "gifFps": 10},
                     "state": {"firstRunDone": true}})");
    PatternWindow pattern(60, 40, 640, 440);
    ASSERT_TRUE(pattern.shown());
    Program program(L"--tray");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(log_has("hotkey Gif: Registered"));
    test_support::win::pump_messages_for(300);
    // The preview card is the one shadowed frame; previews are off, so only
    // the recording can bring it.
    const auto card = [&] { return window_of(program.pid(), L"MirvaneFrameShadow", false); };
    EXPECT_FALSE(card());

    ASSERT_TRUE(test_support::win::press_key("ctrl+alt+shift+Print"));
    ASSERT_TRUE(eventually([&] { return program.window(L"MirvaneOverlay"); }));
    Sleep(300);
    ASSERT_TRUE(test_support::win::drag(120, 80, 519, 379));
    Sleep(1500);
    ASSERT_TRUE(test_support::win::press_key("ctrl+alt+shift+Print"));

    const fs::path file = shots / "Rec_400x300.gif";
    ASSERT_TRUE(eventually([&] { return log_has("gif saved: Some("); }, 20s))
        << read_file(log_file());
    ASSERT_TRUE(fs::exists(file)) << read_file(log_file());
    EXPECT_EQ(read_file(file).substr(0, 6), "GIF89a");
    EXPECT_EQ(clipboard_files(), std::vector<std::string>{mv_core::win::to_utf8(file.wstring())});
    EXPECT_TRUE(eventually(card)) << read_file(log_file());

    ASSERT_TRUE(choose(kExitEntry));
    EXPECT_EQ(program.exit_code(15s), 0u);
    fs::remove_all(shots, ignored);
}

}  // namespace
