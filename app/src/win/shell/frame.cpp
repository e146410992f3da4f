/*
 * Runs one top-level window around a page: it turns window messages into reports to the view and
 * events for the application, and applies the page's pictures, cursor and theme to the window.
 * create() passes `this` to the window, proc() finds it again in the window's user data, and
 * WM_NCDESTROY has the owner delete the frame, so the window's life decides the object's. Where
 * the view draws in the frame, handle_drawn() sees messages before handle(), and awaiting_picture_
 * and held_show_ together delay the first showing until a picture arrives or a timer fires. Bounds
 * and visibility reach the view only after open(), and only when they changed.
 */
#include "app/src/win/shell/frame.h"

#include <windows.h>

#include <dwmapi.h>

#include <utility>

#include "app/src/shell/early_log.h"
#include "app/src/shell/placement.h"
#include "app/src/win/shell/application.h"
#include "app/src/win/shell/drag_hit_test.h"
#include "app/src/win/shell/frame_classes.h"
#include "app/src/win/shell/frame_metrics.h"
#include "app/src/win/shell/frames.h"
#include "app/src/win/shell/last_error.h"
#include "app/src/win/shell/system_cursors.h"
#include "mv-core/src/win/utf16.h"
#include "mv-core/src/win/window_class.h"

#ifndef WDA_EXCLUDEFROMCAPTURE
#define WDA_EXCLUDEFROMCAPTURE 0x00000011
#endif

namespace mirvane_lib::win::shell {
namespace {

using mv_core::Error;
using mv_core::Status;
namespace sh = mirvane_lib::shell;

constexpr DWORD kDarkModeAttribute = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr UINT_PTR kFirstPictureTimer = 1;
// The longest a held window stays hidden: after this the timer calls reveal(), so a page that
// sends no picture cannot keep its window from appearing.
constexpr UINT kFirstPictureWaitMs = 1000;
// The pages' own background colours, under the first picture.
constexpr COLORREF kLightBackground = RGB(0xF6, 0xF6, 0xF7);
constexpr COLORREF kDarkBackground = RGB(0x11, 0x11, 0x13);

// The registry value says whether apps use the light theme, so 0 means dark. A missing or
// unreadable value counts as light.
bool system_uses_dark_theme() {
    DWORD light = 1, size = sizeof light;
    if (RegGetValueW(
            HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS) {
        return false;
    }
    return light == 0;
}

DWORD style_of(const sh::FrameOptions& options) {
    DWORD style = options.decorations ? WS_OVERLAPPEDWINDOW : WS_POPUP;
    // A fixed-size frame loses the maximise box too, since maximising would also resize it.
    // WS_POPUP has neither bit, so undecorated frames are unchanged here.
    if (!options.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
    return style | WS_CLIPCHILDREN;
}

DWORD ex_style_of(const sh::FrameOptions& options) {
    DWORD ex_style = 0;
    if (options.always_on_top) ex_style |= WS_EX_TOPMOST;
    if (options.taskbar_button) ex_style |= WS_EX_APPWINDOW;
    return ex_style;
}

// Where a new frame opens on the primary monitor: centred in its work area
// or at its top left corner.
sh::PhysicalRect initial_outer(const sh::FrameOptions& options, DWORD style, DWORD ex_style) {
    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    const UINT dpi = dpi_of_monitor(primary);
    // With no size requested the client area is 0 by 0, and `outer` consists of the insets alone.
    const sh::PhysicalSize inner =
        options.inner_size ? sh::to_physical(*options.inner_size, dpi) : sh::PhysicalSize{};
    const sh::FrameInsets insets = insets_for(style, ex_style, dpi);
    sh::PhysicalRect outer{0, 0, inner.width + insets.left + insets.right,
                           inner.height + insets.top + insets.bottom};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // Without monitor data the frame keeps its size and opens at 0, 0, whatever `centred` says.
    if (!GetMonitorInfoW(primary, &monitor)) return outer;
    const RECT& work = monitor.rcWork;
    const sh::PhysicalRect area{work.left, work.top, work.right - work.left,
                                work.bottom - work.top};
    return options.centred ? sh::centred_frame(inner, insets, area)
                           : sh::PhysicalRect{area.x, area.y, outer.width, outer.height};
}

}  // namespace

// The input callback captures `this`, as the window's user data does later, so the frame must stay
// at one address for its whole life. Only a frame that draws its page starts out waiting for a
// picture.
Frame::Frame(Frames& owner, sh::FrameOptions options)
    : owner_(owner),
      options_(std::move(options)),
      draws_(owner.view().draws_in_frame()),
      input_([this](const sh::PageInput& input) { owner_.view().send_input(label(), input); }),
      cursor_(LoadCursorW(nullptr, IDC_ARROW)),
      awaiting_picture_(draws_) {}

// Without a filter every address is allowed.
bool Frame::allows_navigation(const std::string& address) const {
    return !options_.navigation_filter || options_.navigation_filter(address);
}

Status<> Frame::create(HWND hidden_owner, HICON icon) {
    const DWORD style = style_of(options_);
    const DWORD ex_style = ex_style_of(options_);
    // An owned window has no taskbar button.
    const HWND owner = options_.taskbar_button ? nullptr : hidden_owner;
    const sh::PhysicalRect outer = initial_outer(options_, style, ex_style);
    const wchar_t* window_class =
        !options_.decorations && options_.shadow ? kShadowFrameClass : kFrameClass;
    // Messages already reach the handlers during this call, while window_ is still empty; code
    // that runs for them must use the handle passed in or check window_ first.
    const HWND hwnd = CreateWindowExW(
        ex_style, window_class, mv_core::win::to_utf16(options_.title).c_str(), style, outer.x,
        outer.y, outer.width, outer.height, owner, nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd) return last_error();
    window_.reset(hwnd);

    if (icon) {
        SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    if (options_.theme != sh::Theme::System) apply_theme();
    if (options_.excluded_from_capture) SetWindowDisplayAffinity(hwnd, WDA_EXCLUDEFROMCAPTURE);

    // Until opened_ is set, reports raised by messages during creation are dropped. The view
    // therefore hears of the frame through open() first, then gets its bounds, then its
    // visibility.
    owner_.view().open(label(), options_.address);
    opened_ = true;
    report_bounds();
    show_at_start();
    return {};
}

void Frame::show_at_start() {
    if (!options_.visible) {
        report_visibility(sh::Visibility::Hidden);
        return;
    }
    // The show command is only stored here; reveal() carries it out. Maximised wins over focused,
    // as in the direct path below.
    if (awaiting_picture_) {
        hold_show(options_.maximised.value_or(false) ? SW_SHOWMAXIMIZED
                  : options_.focused                 ? SW_SHOW
                                                     : SW_SHOWNOACTIVATE);
        return;
    }
    // These calls need no report of their own: showing the window brings WM_WINDOWPOSCHANGED,
    // whose handler tells the view.
    if (options_.maximised.value_or(false)) {
        ShowWindow(hwnd(), SW_SHOWMAXIMIZED);
    } else if (options_.focused) {
        ShowWindow(hwnd(), SW_SHOW);
        SetForegroundWindow(hwnd());
    } else {
        ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
    }
}

void Frame::report_bounds() {
    if (!opened_) return;
    RECT client{};
    if (!GetClientRect(hwnd(), &client)) return;
    POINT origin{0, 0};
    ClientToScreen(hwnd(), &origin);
    // The origin is the client area's top left corner on the screen, in pixels, and the last value
    // is the scale: 144 dpi gives 1.5. As the scale is part of the compared bounds, a change of
    // dpi alone is still reported.
    const sh::ViewBounds bounds{origin.x, origin.y, client.right - client.left,
                                client.bottom - client.top, dpi_of(hwnd()) / 96.0};
    if (reported_bounds_ == bounds) return;
    reported_bounds_ = bounds;
    owner_.view().set_bounds(label(), bounds);
}

void Frame::hold_show(int show_command) {
    held_show_ = show_command;
    // The viewer draws only pages that are to be seen.
    report_visibility(sh::Visibility::Shown);
    SetTimer(hwnd(), kFirstPictureTimer, kFirstPictureWaitMs, nullptr);
}

// Catches a showing from any source, show() included, while the first picture is missing. The flag
// is removed from the pending change, so the window stays hidden, and the first request decides
// which command reveal() will use; later ones do not replace it.
bool Frame::let_show(WINDOWPOS& pos) {
    if (!awaiting_picture_ || !(pos.flags & SWP_SHOWWINDOW)) return true;
    pos.flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
    if (!held_show_) hold_show((pos.flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
    return false;
}

void Frame::reveal() {
    KillTimer(hwnd(), kFirstPictureTimer);
    // Must be cleared before ShowWindow(), which sends WM_WINDOWPOSCHANGING: let_show() would
    // otherwise hold the window again.
    awaiting_picture_ = false;
    // Taking the command out makes a second call harmless: it finds nothing to show.
    const std::optional<int> command = std::exchange(held_show_, std::nullopt);
    if (!command) return;
    ShowWindow(hwnd(), *command);
    // Only a plain SW_SHOW asks for the foreground; SW_SHOWNOACTIVATE must leave it with the
    // window the user is in.
    if (*command == SW_SHOW) SetForegroundWindow(hwnd());
}

void Frame::show_page_frame(const mv_core::image::Image& frame) {
    // A picture the surface does not take leaves the wait as it was, so the timer still runs for a
    // held window.
    if (!draws_ || !surface_.set(frame)) return;
    InvalidateRect(hwnd(), nullptr, FALSE);
    if (awaiting_picture_) {
        // Painted before it shows: the window never appears blank.
        awaiting_picture_ = false;
        // With no show held and no parking asked for, the picture just stays in the surface, and a
        // later show() is no longer delayed.
        if (held_show_) {
            reveal();
        } else if (options_.parked) {
            // A page prepared hidden is kept once drawn, as a closed one is.
            parked_ = true;
        }
        return;
    }
    // Paints now instead of when the message queue runs empty, so pictures are not delayed by a
    // stream of other messages.
    UpdateWindow(hwnd());
}

void Frame::set_page_cursor(sh::SystemCursor cursor) {
    cursor_ = system_cursor(cursor);
    POINT at{};
    // Windows asks for a cursor when the mouse moves; under a resting pointer the new one must be
    // set here, but only if this window is the one under it.
    if (!GetCursorPos(&at) || WindowFromPoint(at) != hwnd()) return;
    // The hit test keeps the page's cursor off borders and drag regions. Each coordinate is packed
    // into 16 bits and read back signed, so -5 on a monitor left of the primary one survives.
    const LRESULT hit = SendMessageW(hwnd(), WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    if (hit == HTCLIENT) SetCursor(cursor_);
}

bool Frame::set_cursor() {
    SetCursor(cursor_);
    return true;
}

// The system setting is read afresh on each call, so a switch made while the program runs is seen
// at the next paint or WM_SETTINGCHANGE.
bool Frame::dark() const {
    return options_.theme == sh::Theme::Dark ||
           (options_.theme == sh::Theme::System && system_uses_dark_theme());
}

COLORREF Frame::background() const { return dark() ? kDarkBackground : kLightBackground; }

void Frame::paint() {
    mv_core::win::PaintScope painting(hwnd());
    if (!painting.dc()) return;
    RECT client{};
    GetClientRect(hwnd(), &client);
    surface_.paint(painting.dc(), client, background());
}

void Frame::report_visibility(sh::Visibility visibility) {
    // One change can arrive through both WM_SIZE and WM_WINDOWPOSCHANGED; the view is told once.
    if (!opened_ || reported_ == visibility) return;
    reported_ = visibility;
    owner_.view().set_visibility(label(), visibility);
}

void Frame::apply_theme() {
    const BOOL dark_mode = dark() ? TRUE : FALSE;
    // Not every system knows the attribute; the frame then keeps its look.
    DwmSetWindowAttribute(hwnd(), kDarkModeAttribute, &dark_mode, sizeof dark_mode);
}

LRESULT CALLBACK Frame::proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept {
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* frame = reinterpret_cast<Frame*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Some messages, such as the first WM_GETMINMAXINFO, come before WM_NCCREATE, and there is no
    // frame to handle them yet.
    if (!frame) return DefWindowProcW(hwnd, msg, wparam, lparam);
    if (msg == WM_NCDESTROY) {
        // The order matters: the pointer is cleared so that no later message finds the frame, and
        // the handle is released so that the frame's destructor does not destroy the window again.
        // After forget() only the plain arguments may be used.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        frame->window_.release();     // the window is going already
        frame->owner_.forget(frame);  // deletes the frame
        return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
    // An exception must not pass through the system's call into this noexcept function; it would
    // end the program. The message gets the default treatment instead.
    try {
        return frame->handle(hwnd, msg, wparam, lparam);
    } catch (...) {
        sh::early_log(mv_core::log::Level::Error, "mirvane_lib::shell",
                      "frame: message handler failed");
        return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
}

std::optional<LRESULT> Frame::handle_drawn(HWND self, UINT msg, WPARAM wparam, LPARAM lparam) {
    // Input has the first look at each message. An empty result from this method means that
    // handle() goes on with the message.
    if (const auto handled = input_.handle(self, msg, wparam, lparam)) return handled;
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;  // the paint covers every pixel
        case WM_NCHITTEST:
            // A press in a drag region is the frame's, never the page's.
            return page_hit_test(self, lparam, DefWindowProcW(self, msg, wparam, lparam),
                                 drag_regions_, dpi_of(self));
        case WM_PAINT:
            paint();
            return 0;
        case WM_SETCURSOR:
            // TRUE stops the default handling, which would put the class cursor back. Outside the
            // client area the default is wanted, for the resize arrows.
            if (LOWORD(lparam) == HTCLIENT && set_cursor()) return TRUE;
            break;
        case WM_TIMER:
            if (wparam == kFirstPictureTimer) {
                reveal();
                return 0;
            }
            break;
        case WM_WINDOWPOSCHANGING:
            // The position data is edited in place, and the message then goes on, so the default
            // handling sees the flags without the showing.
            let_show(*reinterpret_cast<WINDOWPOS*>(lparam));
            break;
        default:
            break;
    }
    return std::nullopt;
}

LRESULT Frame::handle(HWND self, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (draws_) {
        if (const auto handled = handle_drawn(self, msg, wparam, lparam)) return *handled;
    }
    switch (msg) {
        case WM_CLOSE:
            request_close();
            return 0;
        case WM_DESTROY: {
            // The frame still exists here, as WM_NCDESTROY comes later, so label() is valid for
            // both calls. The window is already going, so the application's decision has no
            // effect.
            owner_.view().close(label());
            CloseDecision ignored = CloseDecision::Close;
            owner_.app().on_frame_event({label(), sh::FrameEventKind::Destroyed}, ignored);
            return 0;
        }
        case WM_ACTIVATE: {
            CloseDecision ignored = CloseDecision::Close;
            const bool active = LOWORD(wparam) != WA_INACTIVE;
            owner_.app().on_frame_event(
                {label(), active ? sh::FrameEventKind::Focused : sh::FrameEventKind::Blurred},
                ignored);
            // The default handling must still run: it gives the activated window the keyboard
            // focus.
            break;
        }
        case WM_WINDOWPOSCHANGED: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
            if (pos->flags & SWP_HIDEWINDOW) report_visibility(sh::Visibility::Hidden);
            if (pos->flags & SWP_SHOWWINDOW) {
                // A window can be shown minimised, and its page is then still not to be seen.
                report_visibility(IsIconic(self) ? sh::Visibility::Hidden : sh::Visibility::Shown);
            }
            report_bounds();
            // Passed on because the default handling is what sends WM_SIZE and WM_MOVE; without it
            // the WM_SIZE case below would not run for such changes.
            break;
        }
        case WM_SIZE:
            if (wparam == SIZE_MINIMIZED) {
                report_visibility(sh::Visibility::Hidden);
            } else if (IsWindowVisible(self)) {
                report_visibility(sh::Visibility::Shown);
            }
            break;
        case WM_GETMINMAXINFO:
            if (options_.min_inner_size) {
                const UINT dpi = dpi_of(self);
                const sh::PhysicalSize min = sh::to_physical(*options_.min_inner_size, dpi);
                const sh::FrameInsets insets = insets_of(self, dpi);
                auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
                // Windows limits the outer size, while the option gives the inner one. An inner
                // minimum of 400 by 300 pixels with insets of 8 left, right and bottom and 31 at
                // the top gives 416 by 339.
                info->ptMinTrackSize.x = min.width + insets.left + insets.right;
                info->ptMinTrackSize.y = min.height + insets.top + insets.bottom;
                return 0;
            }
            break;
        case WM_DPICHANGED: {
            // Windows proposes this rectangle for the new dpi, and it is taken as it is.
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(self, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            report_bounds();  // the scale changes even where the size does not
            return 0;
        }
        case WM_SETTINGCHANGE:
            // An explicit theme ignores the system's setting. The message is a broadcast and may
            // come before create() has stored the handle that apply_theme() needs.
            if (options_.theme == sh::Theme::System && window_) apply_theme();
            break;
        default:
            break;
    }
    return DefWindowProcW(self, msg, wparam, lparam);
}

void Frame::request_close() {
    // Closing is the default: it stands unless the handler changes it.
    CloseDecision decision = CloseDecision::Close;
    owner_.app().on_frame_event({label(), sh::FrameEventKind::CloseRequested}, decision);
    // The handler may have destroyed the frame already (a quit): look again.
    Frame* still = owner_.find(label());
    // Destroyed, not reset: the window's last message releases the handle
    // and deletes this frame (here and in destroy()).
    if (decision == CloseDecision::Close && still == this) DestroyWindow(hwnd());
}

Status<> Frame::unminimize() {
    // SW_RESTORE would also return a maximised window to its normal size, so it is sent only to a
    // minimised one.
    if (IsIconic(hwnd())) ShowWindow(hwnd(), SW_RESTORE);
    return {};
}

Status<> Frame::show() {
    // During the wait for the first picture let_show() holds this back; success then means that
    // the window will appear later.
    ShowWindow(hwnd(), SW_SHOW);
    return {};
}

Status<> Frame::hide() {
    // A held window was reported as shown without ever being visible, so SW_HIDE changes nothing
    // and brings no message; the view must be told here. awaiting_picture_ stays set, so the next
    // show is held again.
    if (held_show_) {
        KillTimer(hwnd(), kFirstPictureTimer);
        held_show_.reset();
        report_visibility(sh::Visibility::Hidden);
    }
    ShowWindow(hwnd(), SW_HIDE);
    return {};
}

Status<> Frame::park() {
    // A view that never sent a picture (the viewer's separate browser
    // windows) does not draw here: its page is not kept.
    if (!draws_ || !surface_.has_picture())
        return Error::other("the page of " + label() + " cannot be kept hidden");
    Status<> hidden = hide();
    // The mark is what renew() requires, so it is set only once the window is hidden.
    if (hidden) parked_ = true;
    return hidden;
}

Status<> Frame::renew(const std::string& address) {
    if (!parked_) return Error::other("the window " + label() + " is not parked");
    parked_ = false;
    // Nothing of the page's earlier content may show again: the frame
    // waits for the first picture the view sends after the renewal.
    surface_.clear();
    // Set before the view is told, so that even a picture sent at once counts as the first one.
    awaiting_picture_ = true;
    options_.address = address;
    owner_.view().renew(label(), address);
    return {};
}

Status<> Frame::focus() {
    // Windows may refuse the foreground to a process the user is not using.
    if (!SetForegroundWindow(hwnd())) return Error::other("the window could not take the focus");
    return {};
}

Status<> Frame::destroy() {
    const HWND hwnd = window_.get();
    // WM_DESTROY and WM_NCDESTROY are handled before this returns, so after a success no member
    // may be touched. After a failure the frame and its window remain.
    if (!DestroyWindow(hwnd)) return last_error();
    return {};  // `this` is gone
}

}  // namespace mirvane_lib::win::shell
