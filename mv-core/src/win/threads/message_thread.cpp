#include "mv-core/src/win/threads/message_thread.h"

#include <windows.h>

#include "mv-core/src/log/facade.h"

namespace mv_core::win::threads::message_thread {

// SetThreadDescription is looked up at run time: older systems lack it.
void name_current_thread(const wchar_t* name) noexcept {
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const FARPROC proc = kernel ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
    if (!proc) return;
    // Through void(*)() so the compiler accepts the change of signature.
    reinterpret_cast<SetDescription>(reinterpret_cast<void (*)()>(proc))(GetCurrentThread(), name);
}

std::uint32_t prepare_current_thread(const wchar_t* name) noexcept {
    name_current_thread(name);
    // Physical pixels for every position and size the thread handles.
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // The queue exists before anyone learns the id, so no post is lost.
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    return GetCurrentThreadId();
}

std::uint32_t current_thread_id() noexcept { return GetCurrentThreadId(); }

bool post_thread_message(std::uint32_t thread, std::uint32_t message,
                         std::uint32_t& error) noexcept {
    if (PostThreadMessageW(thread, message, 0, 0)) return true;
    error = GetLastError();
    return false;
}

bool post_quit(std::uint32_t thread, std::uint32_t& error) noexcept {
    return post_thread_message(thread, WM_QUIT, error);
}

void log_warning(std::string_view target, const std::string& message) noexcept {
    try {
        log::log_warn(target, message);
    } catch (...) {
    }
}

}  // namespace mv_core::win::threads::message_thread
