#include "app/src/win/shell/frames.h"

#include <windows.h>

#include <dwmapi.h>
#include <shellscalingapi.h>

#include <utility>

#include "app/src/shell/early_log.h"
#include "app/src/shell/placement.h"
#include "app/src/win/shell/application.h"
#include "app/src/win/shell/drag_hit_test.h"
#include "mv-core/src/win/utf16.h"
#include "mv-core/src/win/window_class.h"

#ifndef WDA_EXCLUDEFROMCAPTURE
#define WDA_EXCLUDEFROMCAPTURE 0x00000011
#endif

namespace mirvane_lib::win::shell {
namespace {

using mv_core::Error;
using mv_core::Result;
using mv_core::Status;
namespace sh = mirvane_lib::shell;

constexpr wchar_t kFrameClass[] = L"MirvaneFrame";
constexpr wchar_t kShadowFrameClass[] = L"MirvaneFrameShadow";
constexpr wchar_t kOwnerClass[] = L"MirvaneFrameOwner";
constexpr DWORD kDarkModeAttribute = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr UINT_PTR kFirstPictureTimer = 1;
constexpr UINT kFirstPictureWaitMs = 1000;
// The pages' own background colours, under the first picture.
constexpr COLORREF kLightBackground = RGB(0xF6, 0xF6, 0xF7);
constexpr COLORREF kDarkBackground = RGB(0x11, 0x11, 0x13);

Error last_error() { return Error::io(mv_core::IoError::last_os_error()); }

bool register_classes() {
    using mv_core::win::register_window_class;
    const auto brush = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    return register_window_class({kFrameClass, Frame::proc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                                  IDC_ARROW, brush}) &&
           register_window_class({kShadowFrameClass, Frame::proc,
                                  CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_DROPSHADOW, IDC_ARROW,
                                  brush}) &&
           register_window_class({kOwnerClass, DefWindowProcW, 0, IDC_ARROW, brush});
}

UINT dpi_of_monitor(HMONITOR monitor) {
    UINT x = 96, y = 96;
    if (monitor && SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x != 0) {
        return x;
    }
    return 96;
}

UINT dpi_of(HWND hwnd) {
    const UINT dpi = GetDpiForWindow(hwnd);
    return dpi != 0 ? dpi : 96;
}

sh::FrameInsets insets_for(DWORD style, DWORD ex_style, UINT dpi) {
    RECT rect{0, 0, 0, 0};
    if (!AdjustWindowRectExForDpi(&rect, style, FALSE, ex_style, dpi)) return {};
    return {-rect.left, -rect.top, rect.right, rect.bottom};
}

bool system_uses_dark_theme() {
    DWORD light = 1, size = sizeof light;
    if (RegGetValueW(
            HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS) {
        return false;
    }
    return light == 0;
}

HCURSOR system_cursor(sh::SystemCursor cursor) {
    const wchar_t* id = IDC_ARROW;
    switch (cursor) {
        case sh::SystemCursor::Arrow:
            break;
        case sh::SystemCursor::Hand:
            id = IDC_HAND;
            break;
        case sh::SystemCursor::IBeam:
            id = IDC_IBEAM;
            break;
        case sh::SystemCursor::SizeAll:
            id = IDC_SIZEALL;
            break;
        case sh::SystemCursor::Cross:
            id = IDC_CROSS;
            break;
        case sh::SystemCursor::SizeWestEast:
            id = IDC_SIZEWE;
            break;
        case sh::SystemCursor::SizeNorthSouth:
            id = IDC_SIZENS;
            break;
        case sh::SystemCursor::SizeNorthwestSoutheast:
            id = IDC_SIZENWSE;
            break;
        case sh::SystemCursor::SizeNortheastSouthwest:
            id = IDC_SIZENESW;
            break;
        case sh::SystemCursor::No:
            id = IDC_NO;
            break;
        case sh::SystemCursor::Wait:
            id = IDC_WAIT;
            break;
        case sh::SystemCursor::AppStarting:
            id = IDC_APPSTARTING;
            break;
        case sh::SystemCursor::Help:
            id = IDC_HELP;
            break;
        case sh::SystemCursor::None:
            return nullptr;
    }
    return LoadCursorW(nullptr, id);
}

}  // namespace

Frame::Frame(Frames& owner, sh::FrameOptions options)
    : owner_(owner),
      options_(std::move(options)),
      draws_(owner.view().draws_in_frame()),
      input_([this](const sh::PageInput& input) { owner_.view().send_input(label(), input); }),
      cursor_(LoadCursorW(nullptr, IDC_ARROW)),
      awaiting_picture_(draws_) {}

bool Frame::allows_navigation(const std::string& address) const {
    return !options_.navigation_filter || options_.navigation_filter(address);
}

Status<> Frame::create(HWND hidden_owner, HICON icon) {
    DWORD style = options_.decorations ? WS_OVERLAPPEDWINDOW : WS_POPUP;
    if (!options_.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
    style |= WS_CLIPCHILDREN;
    DWORD ex_style = 0;
    if (options_.always_on_top) ex_style |= WS_EX_TOPMOST;
    if (options_.taskbar_button) ex_style |= WS_EX_APPWINDOW;
    // An owned window has no taskbar button.
    const HWND owner = options_.taskbar_button ? nullptr : hidden_owner;

    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    const UINT dpi = dpi_of_monitor(primary);
    const sh::PhysicalSize inner =
        options_.inner_size ? sh::to_physical(*options_.inner_size, dpi) : sh::PhysicalSize{};
    const sh::FrameInsets insets = insets_for(style, ex_style, dpi);
    sh::PhysicalRect outer{0, 0, inner.width + insets.left + insets.right,
                           inner.height + insets.top + insets.bottom};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(primary, &monitor)) {
        const RECT& work = monitor.rcWork;
        const sh::PhysicalRect area{work.left, work.top, work.right - work.left,
                                    work.bottom - work.top};
        outer = options_.centred ? sh::centred_frame(inner, insets, area)
                                 : sh::PhysicalRect{area.x, area.y, outer.width, outer.height};
    }

    const wchar_t* window_class =
        !options_.decorations && options_.shadow ? kShadowFrameClass : kFrameClass;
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

    owner_.view().open(label(), options_.address);
    opened_ = true;
    report_bounds();
    if (!options_.visible) {
        report_visibility(sh::Visibility::Hidden);
        return {};
    }
    if (awaiting_picture_) {
        hold_show(options_.maximised.value_or(false) ? SW_SHOWMAXIMIZED
                  : options_.focused                 ? SW_SHOW
                                                     : SW_SHOWNOACTIVATE);
        return {};
    }
    if (options_.maximised.value_or(false)) {
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    } else if (options_.focused) {
        ShowWindow(hwnd, SW_SHOW);
        SetForegroundWindow(hwnd);
    } else {
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    }
    return {};
}

void Frame::report_bounds() {
    if (!opened_) return;
    RECT client{};
    if (!GetClientRect(hwnd(), &client)) return;
    POINT origin{0, 0};
    ClientToScreen(hwnd(), &origin);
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

bool Frame::let_show(WINDOWPOS& pos) {
    if (!awaiting_picture_ || !(pos.flags & SWP_SHOWWINDOW)) return true;
    pos.flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
    if (!held_show_) hold_show((pos.flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
    return false;
}

void Frame::reveal() {
    KillTimer(hwnd(), kFirstPictureTimer);
    awaiting_picture_ = false;
    const std::optional<int> command = std::exchange(held_show_, std::nullopt);
    if (!command) return;
    ShowWindow(hwnd(), *command);
    if (*command == SW_SHOW) SetForegroundWindow(hwnd());
}

void Frame::show_page_frame(const mv_core::image::Image& frame) {
    if (!draws_ || !surface_.set(frame)) return;
    InvalidateRect(hwnd(), nullptr, FALSE);
    if (awaiting_picture_) {
        // Painted before it shows: the window never appears blank.
        awaiting_picture_ = false;
        if (held_show_) {
            reveal();
        } else if (options_.parked) {
            // A page prepared hidden is kept once drawn, as a closed one is.
            parked_ = true;
        }
        return;
    }
    UpdateWindow(hwnd());
}

void Frame::set_page_cursor(sh::SystemCursor cursor) {
    cursor_ = system_cursor(cursor);
    POINT at{};
    if (!GetCursorPos(&at) || WindowFromPoint(at) != hwnd()) return;
    const LRESULT hit = SendMessageW(hwnd(), WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    if (hit == HTCLIENT) SetCursor(cursor_);
}

bool Frame::set_cursor() {
    SetCursor(cursor_);
    return true;
}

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
    if (!frame) return DefWindowProcW(hwnd, msg, wparam, lparam);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        frame->window_.release();     // the window is going already
        frame->owner_.forget(frame);  // deletes the frame
        return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
    try {
        return frame->handle(hwnd, msg, wparam, lparam);
    } catch (...) {
        sh::early_log(mv_core::log::Level::Error, "mirvane_lib::shell",
                      "frame: message handler failed");
        return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
}

LRESULT Frame::handle(HWND self, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (draws_) {
        if (const auto handled = input_.handle(self, msg, wparam, lparam)) return *handled;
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
                if (LOWORD(lparam) == HTCLIENT && set_cursor()) return TRUE;
                break;
            case WM_TIMER:
                if (wparam == kFirstPictureTimer) {
                    reveal();
                    return 0;
                }
                break;
            case WM_WINDOWPOSCHANGING:
                let_show(*reinterpret_cast<WINDOWPOS*>(lparam));
                break;
            default:
                break;
        }
    }
    switch (msg) {
        case WM_CLOSE:
            request_close();
            return 0;
        case WM_DESTROY: {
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
            break;
        }
        case WM_WINDOWPOSCHANGED: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
            if (pos->flags & SWP_HIDEWINDOW) report_visibility(sh::Visibility::Hidden);
            if (pos->flags & SWP_SHOWWINDOW) {
                report_visibility(IsIconic(self) ? sh::Visibility::Hidden : sh::Visibility::Shown);
            }
            report_bounds();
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
                const auto style = static_cast<DWORD>(GetWindowLongPtrW(self, GWL_STYLE));
                const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(self, GWL_EXSTYLE));
                const sh::FrameInsets insets = insets_for(style, ex_style, dpi);
                auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
                info->ptMinTrackSize.x = min.width + insets.left + insets.right;
                info->ptMinTrackSize.y = min.height + insets.top + insets.bottom;
                return 0;
            }
            break;
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(self, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            report_bounds();  // the scale changes even where the size does not
            return 0;
        }
        case WM_SETTINGCHANGE:
            if (options_.theme == sh::Theme::System && window_) apply_theme();
            break;
        default:
            break;
    }
    return DefWindowProcW(self, msg, wparam, lparam);
}

void Frame::request_close() {
    CloseDecision decision = CloseDecision::Close;
    owner_.app().on_frame_event({label(), sh::FrameEventKind::CloseRequested}, decision);
    // The handler may have destroyed the frame already (a quit): look again.
    Frame* still = owner_.find(label());
    if (decision == CloseDecision::Close && still == this) DestroyWindow(hwnd());
}

Status<> Frame::unminimize() {
    if (IsIconic(hwnd())) ShowWindow(hwnd(), SW_RESTORE);
    return {};
}

Status<> Frame::show() {
    ShowWindow(hwnd(), SW_SHOW);
    return {};
}

Status<> Frame::hide() {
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
    if (hidden) parked_ = true;
    return hidden;
}

Status<> Frame::renew(const std::string& address) {
    if (!parked_) return Error::other("the window " + label() + " is not parked");
    parked_ = false;
    // Nothing of the page's earlier content may show again: the frame
    // waits for the first picture the view sends after the renewal.
    surface_.clear();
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
    if (!DestroyWindow(hwnd)) return last_error();
    return {};  // `this` is gone
}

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
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_EXSTYLE));
    const sh::FrameInsets insets = insets_for(style, ex_style, dpi_of(hwnd()));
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

Frames::~Frames() { stop(); }

void Frames::start() {
    if (!register_classes()) return;
    hidden_owner_.reset(CreateWindowExW(WS_EX_TOOLWINDOW, kOwnerClass, L"", WS_POPUP, 0, 0, 0, 0,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    icon_ = make_icon(app_.identity().icon);
}

void Frames::stop() {
    while (!frames_.empty()) {
        Frame* frame = frames_.begin()->second.get();
        if (!frame->hwnd() || !DestroyWindow(frame->hwnd())) frames_.erase(frames_.begin());
    }
    hidden_owner_.reset();
}

Status<> Frames::create(const sh::FrameOptions& options) {
    if (options.label.empty()) return Error::other("a window needs a label");
    if (frames_.count(options.label)) {
        return Error::other("a window labelled " + options.label + " exists already");
    }
    if (!register_classes()) return last_error();
    auto [at, inserted] = frames_.emplace(options.label, std::make_unique<Frame>(*this, options));
    Frame* frame = at->second.get();
    Status<> created = frame->create(hidden_owner_.get(), icon_.get());
    if (!created) {
        // The window may exist half-made; its last message forgets it.
        if (frame->hwnd()) {
            DestroyWindow(frame->hwnd());
        } else {
            frames_.erase(options.label);
        }
        return created;
    }
    return {};
}

Frame* Frames::find(const std::string& label) {
    const auto at = frames_.find(label);
    return at == frames_.end() ? nullptr : at->second.get();
}

void Frames::request_close(const std::string& label) {
    if (Frame* frame = find(label)) frame->request_close();
}

void Frames::forget(Frame* frame) {
    const auto at = frames_.find(frame->label());
    if (at == frames_.end() || at->second.get() != frame) return;
    frames_.erase(at);
    if (frames_.empty()) app_.on_last_frame_gone();
}

}  // namespace mirvane_lib::win::shell
