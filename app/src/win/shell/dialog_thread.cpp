#include "app/src/win/shell/dialog_thread.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "mv-core/src/win/com.h"
#include "mv-core/src/win/handle.h"

namespace mirvane_lib::win::shell {
namespace {

using mv_core::Error;
using mv_core::Result;
using mv_core::Status;

constexpr UINT kWakeMessage = WM_APP + 43;
constexpr char kLogTarget[] = "mirvane_lib::shell";
constexpr wchar_t kDialogClass[] = L"#32770";

bool is_dialog(HWND hwnd) {
    wchar_t name[16] = {};
    return IsWindowVisible(hwnd) && GetClassNameW(hwnd, name, 16) > 0 &&
           lstrcmpW(name, kDialogClass) == 0;
}

// The dialog that has the user now: the enabled one, above a dialog that
// waits for its question (the overwrite prompt over the save dialog).
BOOL CALLBACK find_answering(HWND hwnd, LPARAM found) noexcept {
    if (!is_dialog(hwnd) || !IsWindowEnabled(hwnd)) return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}

// A question has no Cancel button, only No; the item dialogs take Cancel.
BOOL CALLBACK cancel_dialog(HWND hwnd, LPARAM) noexcept {
    if (!is_dialog(hwnd)) return TRUE;
    const WPARAM button = GetDlgItem(hwnd, IDNO) ? IDNO : IDCANCEL;
    PostMessageW(hwnd, WM_COMMAND, button, 0);
    return TRUE;
}

// Wine places a dialog at its owner's corner, so that one of a card near
// the screen's edge hangs off it: each dialog is moved, as it activates,
// into the work area of its monitor (on Windows it is there already).
LRESULT CALLBACK keep_on_screen(int code, WPARAM wparam, LPARAM lparam) noexcept {
    const HWND hwnd = reinterpret_cast<HWND>(wparam);
    RECT rect{};
    if (code == HCBT_ACTIVATE && is_dialog(hwnd) && GetWindowRect(hwnd, &rect)) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &monitor)) {
            const RECT& area = monitor.rcWork;
            const LONG width = rect.right - rect.left;
            const LONG height = rect.bottom - rect.top;
            const LONG x = std::max(area.left, std::min(rect.left, area.right - width));
            const LONG y = std::max(area.top, std::min(rect.top, area.bottom - height));
            if (x != rect.left || y != rect.top) {
                SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// The hook for the calling thread's windows, for the scope's life.
class ScreenKeeper {
public:
    ScreenKeeper() noexcept
        : hook_(SetWindowsHookExW(WH_CBT, keep_on_screen, nullptr, GetCurrentThreadId())) {}

private:
    mv_core::win::UniqueHook hook_;
};

}  // namespace

Result<std::unique_ptr<DialogThread>> DialogThread::start() {
    auto self = std::unique_ptr<DialogThread>(new DialogThread);
    auto thread =
        Thread::start({L"mv-dialogs", kWakeMessage, kLogTarget, "dialog thread failed to start"},
                      loop, [](Request& request, const Error& error) {
                          mv_core::win::threads::answer(request.done, Result<bool>(error));
                      });
    if (!thread) return std::move(thread).error();
    self->thread_ = std::move(*thread);
    return self;
}

DialogThread::~DialogThread() { stop(); }

std::uint32_t DialogThread::thread_id() const noexcept {
    return thread_ && !thread_->stopping() ? thread_->thread_id() : 0;
}

Status<> DialogThread::run(std::function<void()> dialog) {
    if (!thread_ || thread_->stopping()) return Error::other("the program is closing");
    if (thread_->on_owner_thread()) return Error::other(kDialogOpenText);
    if (busy_.exchange(true)) {
        HWND open = nullptr;
        EnumThreadWindows(thread_->thread_id(), find_answering, reinterpret_cast<LPARAM>(&open));
        if (open) SetForegroundWindow(open);
        return Error::other(kDialogOpenText);
    }
    Request request{std::move(dialog), {}};
    auto done = request.done.get_future();
    thread_->post(std::move(request));  // a refused request is answered too
    Result<bool> ended = done.get();
    busy_.store(false);
    if (!ended) return std::move(ended).error();
    return {};
}

void DialogThread::cancel() noexcept {
    if (thread_ && !thread_->stopping()) {
        EnumThreadWindows(thread_->thread_id(), cancel_dialog, 0);
    }
}

void DialogThread::stop() noexcept {
    if (!thread_) return;
    cancel();
    thread_->stop();
}

void DialogThread::loop(Thread& thread) noexcept {
    const mv_core::win::ComApartment com(mv_core::win::kSingleThreadedApartment);
    MSG msg;
    while (!thread.stopping() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == nullptr && msg.message == kWakeMessage) {
            run_batch(thread);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        // A dialog's own loop swallows the thread's wake-ups.
        if (thread.wake_pending()) run_batch(thread);
    }
}

void DialogThread::run_batch(Thread& thread) noexcept {
    std::deque<Request> batch = thread.take();
    for (Request& request : batch) {
        try {
            const ScreenKeeper on_screen;
            request.dialog();
            mv_core::win::threads::answer(request.done, Result<bool>(true));
        } catch (...) {
            mv_core::win::threads::answer(request.done,
                                          Result<bool>(Error::other("dialog failed")));
        }
    }
}

}  // namespace mirvane_lib::win::shell
