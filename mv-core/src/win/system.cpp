/*
 * Small wrappers around Windows calls for time, version, shell and per-user settings, each taking
 * and returning portable types with text as UTF-8. Nothing is cached, so every call sees the
 * system as it is at that moment. The two autostart functions meet in one registry value: one
 * writes or deletes it, the other reads it back and has it compared with the executable.
 */
#include "mv-core/src/win/system.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <array>

#include "mv-core/src/system/text.h"
#include "mv-core/src/win/utf16.h"

namespace mv_core::win::system {
namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kStartupApprovedKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr const wchar_t* kAutostartValue = L"Mirvane";
constexpr const wchar_t* kKeyboardKey = L"Control Panel\\Keyboard";
constexpr const wchar_t* kPrintScreenValue = L"PrintScreenKeyForSnippingEnabled";
// Room for 2048 UTF-16 units. A longer value makes the read fail, and autostart then counts as
// off.
constexpr DWORD kRunValueBytes = 4096;

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);

// Unpaired surrogates make the text no valid UTF-16.
bool is_valid_utf16(std::wstring_view text) {
    // A high surrogate must be followed by a low one, and the pair is then skipped as a whole.
    // D83D DE00 passes; D83D at the end, or DE00 without a high surrogate before it, fails.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace

LocalTime local_now() {
    // The narrowed fields fit in 8 bits, as none exceeds 59; year and milliseconds can be larger
    // and keep their width.
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear,
            static_cast<std::uint8_t>(now.wMonth),
            static_cast<std::uint8_t>(now.wDay),
            static_cast<std::uint8_t>(now.wHour),
            static_cast<std::uint8_t>(now.wMinute),
            static_cast<std::uint8_t>(now.wSecond),
            now.wMilliseconds};
}

std::string os_version() {
    // ntdll is loaded in every Windows process, so its handle is looked up without loading or
    // freeing it. RtlGetVersion is used because GetVersionEx may report an older version to
    // programs whose manifest does not name the current one.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return "unknown";
    FARPROC proc = GetProcAddress(ntdll, "RtlGetVersion");
    if (proc == nullptr) return "unknown";
    // Through void(*)() so the compiler accepts the change of signature.
    auto rtl_get_version = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void (*)()>(proc));
    OSVERSIONINFOW info{};
    // The function reads the size to learn which structure it was given, so it must be set before
    // the call.
    info.dwOSVersionInfoSize = sizeof info;
    if (rtl_get_version(&info) != 0) return "unknown";
    return std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "." +
           std::to_string(info.dwBuildNumber);
}

Status<> shell_execute(std::string_view verb, std::string_view target) {
    const std::wstring wide_verb = to_utf16(verb);
    const std::wstring wide_target = to_utf16(target);
    HINSTANCE result = ShellExecuteW(nullptr, wide_verb.c_str(), wide_target.c_str(), nullptr,
                                     nullptr, SW_SHOWNORMAL);
    // The returned HINSTANCE is not a real handle: ShellExecuteW signals success by a value above
    // 32.
    if (reinterpret_cast<INT_PTR>(result) > 32) return {};
    return Error::other("ShellExecute failed (" + std::to_string(GetLastError()) + ")");
}

Status<> set_autostart(bool enable, std::string_view executable) {
    if (!enable) {
        const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kAutostartValue);
        // A missing entry is what was asked for, so switching autostart off twice succeeds.
        if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return {};
        return Error::other("RegDeleteKeyValueW failed (" + std::to_string(status) + ")");
    }
    const std::wstring command = to_utf16(mv_core::system::autostart_command(executable));
    // The registry wants bytes including the final null: a command of 10 units gives 22.
    const DWORD bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
    const LSTATUS status = RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kAutostartValue, REG_SZ,
                                           command.c_str(), bytes);
    if (status != ERROR_SUCCESS) {
        return Error::other("RegSetKeyValueW failed (" + std::to_string(status) + ")");
    }
    // Windows keeps the user's on/off choice for a Run entry here; without
    // it the entry counts as on.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kStartupApprovedKey, kAutostartValue);
    // The status of that last delete is not checked; the value is often absent, and the Run entry
    // is already written.
    return {};
}

// An existing entry is not enough: its text must also pass the comparison with the given
// executable. A missing value, or one that is not a string, reads as off.
bool autostart_enabled(std::string_view executable) {
    std::array<wchar_t, kRunValueBytes / sizeof(wchar_t)> buffer{};
    DWORD bytes = kRunValueBytes;
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kAutostartValue, RRF_RT_REG_SZ, nullptr,
                     buffer.data(), &bytes) != ERROR_SUCCESS) {
        return false;
    }
    std::wstring_view text(buffer.data(),
                           std::min<std::size_t>(bytes / sizeof(wchar_t), buffer.size()));
    // The size counts the final null: for "abc" it is 8 bytes or 4 units, and the cut leaves 3.
    // Without a null, find returns npos and the whole text stays.
    text = text.substr(0, text.find(L'\0'));
    if (!is_valid_utf16(text)) return false;
    return mv_core::system::autostart_names(to_utf8(text), executable);
}

Status<> reveal_in_explorer(std::string_view path) {
    std::array<wchar_t, MAX_PATH + 1> folder{};
    const UINT length = GetWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    // 0 means failure, while a result as large as the buffer is the size that would have been
    // needed, with no path stored.
    if (length == 0 || length >= folder.size()) return Error(IoError::last_os_error());
    // The full path, so that no explorer.exe in the program's or the current
    // folder runs instead.
    std::wstring explorer(folder.data(), length);
    // The folder ends in a backslash only when it is the root of a drive.
    if (explorer.back() != L'\\') explorer += L'\\';
    explorer += L"explorer.exe";

    auto command = mv_core::system::reveal_command_line(to_utf8(explorer), path);
    if (!command) return Error(std::move(command).error());
    // Must be a writable string of its own, because CreateProcessW may modify the command line in
    // place.
    std::wstring command_line = to_utf16(*command);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(explorer.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return Error(IoError::last_os_error());
    }
    // Explorer runs on without these handles; success means it was started, not that the folder is
    // showing.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

// Empty when the value is missing or not a DWORD, so the caller can tell an unset choice from one
// that is off.
std::optional<bool> printscreen_opens_snipping() {
    DWORD value = 0;
    DWORD bytes = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kKeyboardKey, kPrintScreenValue, RRF_RT_REG_DWORD, nullptr,
                     &value, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value != 0;
}

}  // namespace mv_core::win::system
