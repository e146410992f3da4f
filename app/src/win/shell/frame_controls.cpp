// What callers ask of a frame beyond showing it: its size and place, how it
// stands on the desktop, and the drag that moves it.
#include <windows.h>

#include <algorithm>
#include <utility>

#include "app/src/win/shell/frame.h"
#include "app/src/win/shell/frame_metrics.h"
#include "app/src/win/shell/frames.h"
#include "app/src/win/shell/last_error.h"

namespace mirvane_lib::win::shell {
namespace {

using mv_core::Result;
using mv_core::Status;
namespace sh = mirvane_lib::shell;

}  // namespace

Result<bool> Frame::is_visible() { return IsWindowVisible(hwnd()) != FALSE; }
Result<bool> Frame::is_minimized() { return IsIconic(hwnd()) != FALSE; }

Result<sh::PhysicalSize> Frame::inner_size() {
    RECT client{};
    if (!GetClientRect(hwnd(), &client)) return last_error();
    return sh::PhysicalSize{client.right - client.left, client.bottom - client.top};
}

Result<sh::PhysicalPosition> Frame::outer_position() {
    RECT outer{};
    if (!GetWindowRect(hwnd(), &outer)) return last_error();
    return sh::PhysicalPosition{outer.left, outer.top};
}

Status<> Frame::set_inner_size(sh::PhysicalSize size) {
    const sh::FrameInsets insets = insets_of(hwnd(), dpi_of(hwnd()));
    const int width = std::max(size.width, 0) + insets.left + insets.right;
    const int height = std::max(size.height, 0) + insets.top + insets.bottom;
    if (!SetWindowPos(hwnd(), nullptr, 0, 0, width, height,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        return last_error();
    }
    return {};
}

Status<> Frame::set_outer_position(sh::PhysicalPosition position) {
    if (!SetWindowPos(hwnd(), nullptr, position.x, position.y, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        return last_error();
    }
    return {};
}

Result<std::uintptr_t> Frame::native_handle() { return reinterpret_cast<std::uintptr_t>(hwnd()); }

Status<> Frame::set_taskbar_button(bool shown) {
    options_.taskbar_button = shown;
    // The taskbar notices a change of owner or style only when the window
    // is shown again.
    const bool visible = IsWindowVisible(hwnd()) != FALSE;
    if (visible) ShowWindow(hwnd(), SW_HIDE);
    SetWindowLongPtrW(hwnd(), GWLP_HWNDPARENT,
                      reinterpret_cast<LONG_PTR>(shown ? nullptr : owner_.hidden_owner()));
    auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_EXSTYLE));
    ex_style = shown ? ex_style | WS_EX_APPWINDOW : ex_style & ~static_cast<DWORD>(WS_EX_APPWINDOW);
    SetWindowLongPtrW(hwnd(), GWL_EXSTYLE, static_cast<LONG_PTR>(ex_style));
    if (visible) ShowWindow(hwnd(), SW_SHOWNA);
    return {};
}

Status<> Frame::set_always_on_top(bool on_top) {
    options_.always_on_top = on_top;
    if (!SetWindowPos(hwnd(), on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE)) {
        return last_error();
    }
    return {};
}

Status<> Frame::set_theme(sh::Theme theme) {
    options_.theme = theme;
    apply_theme();
    return {};
}

Status<> Frame::start_dragging() {
    // The system's move loop, as a press on a title bar starts it; posted,
    // so that the caller does not wait for the drag to end. A button let go
    // before the page asked would leave a move that follows the mouse with
    // no button down: then there is nothing to drag.
    const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    if (!(GetAsyncKeyState(button) & 0x8000)) return {};
    // The frame holds the mouse during a press; the move loop needs it.
    ReleaseCapture();
    if (!PostMessageW(hwnd(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0)) return last_error();
    return {};
}

Status<> Frame::toggle_maximize() {
    if (!options_.resizable) return {};
    ShowWindow(hwnd(), IsZoomed(hwnd()) ? SW_RESTORE : SW_MAXIMIZE);
    return {};
}

Status<> Frame::set_drag_regions(sh::DragRegions regions) {
    drag_regions_ = std::move(regions);
    return {};
}

}  // namespace mirvane_lib::win::shell
