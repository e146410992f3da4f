/*
 * Registers window classes with Win32 and remembers their names in a process-wide set, so that a
 * repeated call returns early.
 */
#include "mv-core/src/win/window_class.h"

#include <mutex>
#include <set>
#include <string>

namespace mv_core::win {

bool register_window_class(const WindowClass& window_class) noexcept {
    static std::mutex mutex;
    static std::set<std::wstring> registered;
    try {
        // Held until the outcome is known, so a second thread asking for the same name cannot
        // return true before the class exists.
        std::lock_guard lock(mutex);
        if (!registered.insert(window_class.name).second) return true;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = window_class.style;
        wc.lpfnWndProc = window_class.procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, window_class.cursor);
        wc.hbrBackground = window_class.background;
        wc.lpszClassName = window_class.name;
        if (RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return true;
        // Saved first because erase() may change the thread's last error, which callers read.
        const DWORD error = GetLastError();
        registered.erase(window_class.name);  // the next window tries again
        SetLastError(error);
        return false;
    } catch (...) {
        // Out of memory: the window creation that follows reports the failure.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

}  // namespace mv_core::win
