#include "mv-core/src/win/overlay/window.h"

#include <dwmapi.h>
#include <windowsx.h>

#include <mutex>

#include "mv-core/src/base/elapsed.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/overlay/state.h"
#include "mv-core/src/win/window_class.h"

namespace mv_core::win::overlay {
namespace {

constexpr char kLogTarget[] = "mv_core::win::overlay";

using Clock = std::chrono::steady_clock;
using mv_core::overlay::OverlayOutcome;

// How often the running overlay checks that it still holds the foreground.
constexpr UINT kForegroundCheckMs = 250;

Point mouse_point(const OverlayState& state, LPARAM lparam) {
    const Rect& screen = state.model().virtual_rect();
    return {GET_X_LPARAM(lparam) + screen.x, GET_Y_LPARAM(lparam) + screen.y};
}

void take_foreground(HWND hwnd);

LRESULT handle(OverlayState& state, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto& model = state.model();
    switch (msg) {
        case WM_ACTIVATE:
            if (LOWORD(wparam) == WA_INACTIVE) model.cancel();
            return 0;
        case WM_PAINT: {
            // The update region must be read before BeginPaint empties it.
            UniqueRegion damaged(CreateRectRgn(0, 0, 0, 0));
            if (damaged && GetUpdateRgn(hwnd, damaged.get(), FALSE) == ERROR) damaged.reset();
            PaintScope painting(hwnd);
            if (painting.dc()) state.paint(painting.dc(), painting.area(), damaged.get());
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_CLOSE:
            model.cancel();
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            state.handle_key(static_cast<std::uint32_t>(wparam));
            return 0;
        case WM_TIMER:
            if (wparam == kForegroundTimer) {
                // Another thread's window can take the foreground while the
                // overlay is still being activated (the previous capture's
                // card showing up); Wine then neither hands the overlay keys
                // nor deactivates it, and it would wait for a click. A
                // window that really was left is cancelled on WM_ACTIVATE.
                if (GetForegroundWindow() != hwnd) take_foreground(hwnd);
                return 0;
            }
            if (wparam != kMessageTimer) break;
            KillTimer(hwnd, kMessageTimer);
            model.on_message_timer();
            return 0;
        case WM_MOUSEMOVE:
            state.on_move(mouse_point(state, lparam));
            return 0;
        case WM_LBUTTONDOWN:
            model.on_press(mouse_point(state, lparam));
            SetCapture(hwnd);
            return 0;
        case WM_LBUTTONUP:
            state.on_click(mouse_point(state, lparam));
            ReleaseCapture();
            return 0;
        case WM_RBUTTONDOWN:
            model.on_right_press();
            return 0;
        case WM_MOUSEWHEEL:
            model.on_wheel(GET_WHEEL_DELTA_WPARAM(wparam));
            return 0;
        case WM_DPICHANGED:
            return 0;  // the window keeps covering the virtual screen
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

// Brings the overlay to the front even when another thread owns the
// foreground, by sharing that thread's input state for a moment.
void take_foreground(HWND hwnd) {
    SetForegroundWindow(hwnd);
    const HWND foreground = GetForegroundWindow();
    if (foreground && foreground != hwnd) {
        const DWORD other = GetWindowThreadProcessId(foreground, nullptr);
        const DWORD self = GetCurrentThreadId();
        if (other != self && AttachThreadInput(self, other, TRUE)) {
            SetForegroundWindow(hwnd);
            BringWindowToTop(hwnd);
            AttachThreadInput(self, other, FALSE);
        }
    }
    SetFocus(hwnd);
}

// Runs until the model has a choice; thread messages are dropped here
// (hot-key presses, the service's wake-up), not kept for later.
void modal_loop(const OverlayState& state) {
    MSG msg;
    while (state.model().running()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) return;
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // the thread's own loop must see it too
            return;
        }
        if (!msg.hwnd) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

void register_class() { register_window_class({kClassName, overlay_wnd_proc, 0, IDC_CROSS}); }

LRESULT CALLBACK overlay_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept {
    OverlayState* state = window_object<OverlayState>(hwnd, msg, lparam);
    if (msg == WM_NCCREATE) {
        if (state) state->attach(hwnd);
        return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
    if (!state) return DefWindowProcW(hwnd, msg, wparam, lparam);
    try {
        return handle(*state, hwnd, msg, wparam, lparam);
    } catch (const std::exception& e) {
        log::log_warn(kLogTarget, log::format_text("overlay: {}", e.what()));
    } catch (...) {
        log::log_warn(kLogTarget, "overlay: unknown failure");
    }
    state->model().cancel();  // a failed overlay must not hold the capture thread
    return 0;
}

Result<OverlayOutcome> show_overlay(mv_core::overlay::OverlayInput input, HBITMAP bright,
                                    HBITMAP dimmed, Clock::time_point started, PutText put_text) {
    register_class();
    const Rect screen = input.virtual_rect;
    OverlayState state(std::move(input), bright, dimmed, put_text);
    if (!state.ready()) {
        return Error::capture("overlay device context creation failed (" +
                              std::to_string(GetLastError()) + ")");
    }
    UniqueWindow window(CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, L"Mirvane",
                                        WS_POPUP, screen.x, screen.y, screen.w, screen.h, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), &state));
    const HWND hwnd = window.get();
    if (!hwnd) {
        return Error::capture("overlay window creation failed (" + std::to_string(GetLastError()) +
                              ")");
    }
    const BOOL disable = TRUE;
    DwmSetWindowAttribute(hwnd, DWMWA_TRANSITIONS_FORCEDISABLED, &disable, sizeof disable);
    SetWindowPos(hwnd, HWND_TOPMOST, screen.x, screen.y, screen.w, screen.h, SWP_NOACTIVATE);
    state.relayout();
    ShowWindow(hwnd, SW_SHOW);
    take_foreground(hwnd);
    // The pointer may have moved since the screen was grabbed, while no
    // window of ours was under it to hear of it.
    if (const std::optional<Point> now = state.cursor_position()) state.on_move(*now);
    UpdateWindow(hwnd);
    SetTimer(hwnd, kForegroundTimer, kForegroundCheckMs, nullptr);

    OverlayOutcome outcome;
    outcome.shown_at = Clock::now();
    outcome.show_ms = ms_between(started, outcome.shown_at);
    modal_loop(state);
    outcome.select_ms = ms_between(outcome.shown_at, Clock::now());
    outcome.choice = state.model().outcome().value_or(mv_core::overlay::OverlayChoice::cancelled());
    outcome.action = state.model().action();

    ShowWindow(hwnd, SW_HIDE);
    window.reset();
    MSG leftover;
    while (PeekMessageW(&leftover, hwnd, 0, 0, PM_REMOVE)) {
    }
    return outcome;
}

}  // namespace mv_core::win::overlay
