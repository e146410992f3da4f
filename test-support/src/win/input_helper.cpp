#include "test-support/src/win/input_helper.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/utf16.h"

namespace test_support::win {

bool xdotool(const std::string& arguments) {
    // Wine starts a Unix program without a process handle to wait on (the
    // one it hands back is null): a shell runs xdotool and then removes a
    // marker file, whose going tells that the input has been sent.
    static std::atomic<unsigned> serial{0};
    const std::string name =
        "mv-xdotool-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial++);
    const std::wstring marker = L"Z:\\tmp\\" + mv_core::win::to_utf16(name);
    {
        mv_core::win::UniqueFile file(CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr,
                                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
    }
    std::wstring command = L"Z:\\bin\\sh -c \"xdotool " + mv_core::win::to_utf16(arguments) +
                           L"; rm -f /tmp/" + mv_core::win::to_utf16(name) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        DeleteFileW(marker.c_str());
        return false;
    }
    // Only real handles are closed: the thread handle Wine returns here
    // is whatever the structure held, which could name another object.
    if (process.hProcess) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    const ULONGLONG end = GetTickCount64() + 10000;
    while (GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount64() >= end) {
            DeleteFileW(marker.c_str());
            return false;
        }
        Sleep(5);
    }
    return true;
}

bool move_mouse(int x, int y) {
    if (!xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y))) return false;
    // Wine learns of the move from the X event some time later, later still
    // on a loaded machine: wait until the cursor is there.
    const ULONGLONG end = GetTickCount64() + 2000;
    POINT at{};
    while (GetCursorPos(&at) && (at.x != x || at.y != y) && GetTickCount64() < end) {
        pump_messages_for(10);
    }
    return at.x == x && at.y == y;
}

bool press_key(const std::string& keys) { return xdotool("key " + keys); }

bool hold_key(const std::string& key, int ms) {
    return xdotool("keydown " + key + " sleep " + std::to_string(ms / 1000.0) + " keyup " + key);
}

bool drag(int x0, int y0, int x1, int y1) {
    return xdotool("mousemove " + std::to_string(x0) + " " + std::to_string(y0) +
                   " mousedown 1 mousemove " + std::to_string((x0 + x1) / 2) + " " +
                   std::to_string((y0 + y1) / 2) + " mousemove " + std::to_string(x1) + " " +
                   std::to_string(y1) + " mouseup 1");
}

void pump_messages_for(int ms) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
    while (GetTickCount64() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

}  // namespace test_support::win
