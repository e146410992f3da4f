/*
 * Creates pin windows, paints them and answers their mouse, keyboard and menu input. create_pin
 * builds a PinWindow and passes it through a Creation to WM_NCCREATE, which stores the pointer in
 * the window's user data; later messages fetch it with pin_of, and WM_NCDESTROY frees it. Scale
 * and alpha live in the PinWindow: set_zoom and set_alpha update the field, then bring the window
 * into line. A call that destroys the window or runs a nested loop, as the menu does, can leave
 * the pin pointer dangling, so the handlers return right after it.
 */
#include "mv-core/src/win/pin/window.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/pin/context_menu.h"
#include "mv-core/src/win/window_class.h"

namespace mv_core::win::pin {
namespace {

using mv_core::pin::Position;
using mv_core::pin::Size;

constexpr COLORREF kActiveFrame = RGB(59, 130, 246);
constexpr COLORREF kInactiveFrame = RGB(160, 160, 160);

// The creation parameter: the window adopts the pin in WM_NCCREATE, after
// which its destruction frees it, whether or not creation goes on to succeed.
struct Creation {
    PinWindow* pin;
    bool adopted = false;
};

void apply_alpha(const PinWindow& pin, HWND window) {
    SetLayeredWindowAttributes(window, 0, pin.alpha, LWA_ALPHA);
}

void resize(const PinWindow& pin, HWND window, Position origin, UINT flags) {
    const Size size = mv_core::pin::window_size(pin.width, pin.height, pin.scale);
    SetWindowPos(window, HWND_TOPMOST, origin.x, origin.y, size.width, size.height,
                 SWP_NOACTIVATE | flags);
    // A larger window gets only its newly uncovered part invalidated, as the class asks for no
    // redraw on resizing; the scaled image has to be drawn anew as a whole.
    InvalidateRect(window, nullptr, FALSE);
}

void paint(const PinWindow& pin, HWND window) {
    PaintScope painting(window);
    const HDC dc = painting.dc();
    if (!dc) return;
    RECT client;
    GetClientRect(window, &client);
    // The frame takes kFrame on both sides: were it 1, a client area 202 wide would leave 200 for
    // the image.
    const int image_width = client.right - client.left - 2 * mv_core::pin::kFrame;
    const int image_height = client.bottom - client.top - 2 * mv_core::pin::kFrame;
    const int width = static_cast<int>(pin.width);
    const int height = static_cast<int>(pin.height);
    if (std::fabs(pin.scale - 1.0f) < std::numeric_limits<float>::epsilon()) {
        BitBlt(dc, 1, 1, width, height, pin.mem_dc.get(), 0, 0, SRCCOPY);
    } else {
        // HALFTONE averages source pixels when shrinking, while COLORONCOLOR repeats whole pixels
        // when enlarging, which keeps their edges sharp.
        SetStretchBltMode(dc, pin.scale < 1.0f ? HALFTONE : COLORONCOLOR);
        // Windows asks for the brush origin to be set again after choosing HALFTONE, else its
        // brushes may be misaligned.
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, 1, 1, image_width, image_height, pin.mem_dc.get(), 0, 0, width, height,
                   SRCCOPY);
    }
    // FrameRect draws a border one pixel wide, which is why the blits above start at 1, 1.
    UniqueBrush frame(CreateSolidBrush(pin.active ? kActiveFrame : kInactiveFrame));
    FrameRect(dc, &client, frame.get());
}

void on_wheel(PinWindow& pin, HWND window, WPARAM wparam, LPARAM lparam) {
    const int delta = GET_WHEEL_DELTA_WPARAM(wparam);
    // A negative state has the high bit set, meaning that the key is down.
    if (GetKeyState(VK_CONTROL) < 0) {
        set_alpha(pin, window, mv_core::pin::wheel_alpha(pin.alpha, delta));
        return;
    }
    // Wheel messages carry screen coordinates, as set_zoom expects. The casts keep the sign for
    // monitors left of or above the primary one: a low word of 0xFF38 is -200, not 65336.
    const Position cursor{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    set_zoom(pin, window, mv_core::pin::wheel_scale(pin.scale, delta), cursor);
}

// True when the key destroyed the window.
bool on_key(PinWindow& pin, HWND window, WPARAM key) {
    switch (key) {
        case VK_ESCAPE:
            // WM_NCDESTROY runs before this call returns, so `pin` is freed by then and must not
            // be used again.
            DestroyWindow(window);
            return true;
        case 'C':
            if (GetKeyState(VK_CONTROL) < 0) copy_pin(pin);
            return false;
        case '1':
        case VK_NUMPAD1:
            set_zoom(pin, window, 1.0f, std::nullopt);
            return false;
        case VK_ADD:
        case VK_OEM_PLUS:
            // Steps multiply and divide by the same factor, so plus and minus undo each other,
            // apart from rounding and clamping.
            set_zoom(pin, window, pin.scale * mv_core::pin::kZoomStep, std::nullopt);
            return false;
        case VK_SUBTRACT:
        case VK_OEM_MINUS:
            set_zoom(pin, window, pin.scale / mv_core::pin::kZoomStep, std::nullopt);
            return false;
        default:
            return false;
    }
}

// Frees the pin with its window; the window list forgets the window first.
LRESULT destroy(PinWindow* pin, HWND window, WPARAM wparam, LPARAM lparam) {
    // Cleared before the pin is freed, so that pin_of gives null for a message that still arrives.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    std::unique_ptr<PinWindow> owned(pin);
    // Does nothing for a window that was never listed, as when creation fails after WM_NCCREATE.
    owned->shared->remove_window(window);
    return DefWindowProcW(window, WM_NCDESTROY, wparam, lparam);
}

LRESULT handle(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_NCCREATE) {
        auto* creation =
            static_cast<Creation*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->pin));
        creation->adopted = true;
        return DefWindowProcW(window, msg, wparam, lparam);
    }
    PinWindow* pin = pin_of(window);
    // Messages can arrive before WM_NCCREATE has stored the pin or after destroy has cleared it.
    if (pin == nullptr) return DefWindowProcW(window, msg, wparam, lparam);
    switch (msg) {
        case WM_NCHITTEST:
            // With HTCAPTION the system moves the window itself and mouse buttons arrive as
            // non-client messages; a locked pin stays put and gets the client ones. That is why
            // the cases below come in pairs.
            return pin->locked ? HTCLIENT : HTCAPTION;  // drag anywhere to move
        case WM_NCLBUTTONDBLCLK:
        case WM_LBUTTONDBLCLK:
            DestroyWindow(window);
            return 0;
        case WM_NCRBUTTONDOWN:
            return 0;  // no system menu
        case WM_NCRBUTTONUP:
        case WM_RBUTTONUP:
            show_context_menu(window);
            return 0;
        case WM_COMMAND:
            run_menu_command(window, LOWORD(wparam), pin->shared);
            return 0;
        case WM_MOUSEWHEEL:
            on_wheel(*pin, window, wparam, lparam);
            return 0;
        case WM_KEYDOWN:
            on_key(*pin, window, wparam);
            return 0;
        case WM_ACTIVATE:
            pin->active = LOWORD(wparam) != WA_INACTIVE;
            // The frame's colour depends on `active`.
            InvalidateRect(window, nullptr, FALSE);
            // Passed on so that the default sets the keyboard focus: without
            // it keys reach the pin as WM_SYSKEYDOWN and Esc would not close it.
            return DefWindowProcW(window, msg, wparam, lparam);
        case WM_PAINT:
            paint(*pin, window);
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased: paint covers the client area with image and frame,
            // and erasing first would flicker.
            return 1;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DPICHANGED:
            return 0;  // the pin keeps its size in pixels
        case WM_EXITSIZEMOVE:
            // The move loop has swallowed any wake-up posted meanwhile.
            PostThreadMessageW(GetCurrentThreadId(), kWakeMessage, 0, 0);
            return DefWindowProcW(window, msg, wparam, lparam);
        case WM_NCDESTROY:
            return destroy(pin, window, wparam, lparam);
        default:
            return DefWindowProcW(window, msg, wparam, lparam);
    }
}

}  // namespace

// `selection` reads this->bitmap because the parameter of the same name has been moved from by
// then; the member `bitmap` must therefore be declared before `selection`.
PinWindow::PinWindow(std::vector<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                     std::shared_ptr<PinShared> shared, screen::ScreenBitmap bitmap,
                     HDC mem_dc) noexcept
    : pixels(std::move(pixels)),
      width(width),
      height(height),
      shared(std::move(shared)),
      bitmap(std::move(bitmap)),
      mem_dc(mem_dc),
      selection(mem_dc, this->bitmap.bitmap()) {}

void register_class() {
    register_window_class({kClassName, pin_wnd_proc, CS_DBLCLKS | CS_DROPSHADOW, IDC_SIZEALL});
}

Status<> create_pin(PinCommand::Show show, std::shared_ptr<PinShared> shared, HWND owner) {
    register_class();
    // The buffer must hold exactly the pixels it claims, else reading it
    // into the bitmap would run past its end.
    if (!mv_core::pin::pixels_fit(show.width, show.height, show.pixels.size())) {
        return Error::invalid_image(std::to_string(show.width) + "x" + std::to_string(show.height) +
                                    " len " + std::to_string(show.pixels.size()));
    }
    auto bitmap = screen::create_dib(show.width, show.height);
    if (!bitmap) return std::move(bitmap).error();
    std::memcpy(bitmap->bits(), show.pixels.data(), show.pixels.size());

    HDC mem_dc = nullptr;
    {
        // The screen's context is needed only as the model for the compatible one.
        WindowDc screen_dc(nullptr);
        mem_dc = CreateCompatibleDC(screen_dc.get());
    }
    if (mem_dc == nullptr) {
        return Error::other("pin memory context failed (" + std::to_string(GetLastError()) + ")");
    }
    // The pin keeps the pixels as well as the bitmap: paint draws from the bitmap, copy_pin
    // encodes from the pixels.
    auto pin = std::make_unique<PinWindow>(std::move(show.pixels), show.width, show.height,
                                           std::move(shared), std::move(*bitmap), mem_dc);

    const Size size = mv_core::pin::window_size(show.width, show.height, 1.0f);
    Creation creation{pin.get()};
    // Placed one pixel up and left, so that the image inside the frame lands on show.x, show.y:
    // for x = 300 the window starts at 299 and its image at 300.
    HWND window =
        CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName,
                        L"Mirvane Pin", WS_POPUP, show.x - 1, show.y - 1, size.width, size.height,
                        owner, nullptr, GetModuleHandleW(nullptr), &creation);
    // Ownership follows `adopted`, not the returned handle. If creation fails after WM_NCCREATE,
    // WM_NCDESTROY has already freed the pin, and `pin` must let go of it to avoid a second
    // delete; if WM_NCCREATE never came, `pin` still frees it on return.
    if (creation.adopted) {
        PinWindow* adopted = pin.release();  // the window's destruction frees it
        if (window == nullptr) {
            return Error::other("pin window creation failed (" + std::to_string(GetLastError()) +
                                ")");
        }
        // A layered window stays invisible until its attributes are set.
        apply_alpha(*adopted, window);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        adopted->shared->add_window(window);
        return {};
    }
    return Error::other("pin window creation failed (" + std::to_string(GetLastError()) + ")");
}

// Exceptions must not unwind into the system code that calls this procedure, so they end here in
// the log.
LRESULT CALLBACK pin_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept {
    try {
        return handle(hwnd, msg, wparam, lparam);
    } catch (const std::exception& e) {
        log::log_or_drop(log::Level::Warn, kLogTarget, std::string("pin window: ") + e.what());
    } catch (...) {
        log::log_or_drop(log::Level::Warn, kLogTarget, "pin window: unknown failure");
    }
    // FALSE for WM_NCCREATE makes CreateWindowExW give up and return null.
    return msg == WM_NCCREATE ? FALSE : 0;
}

PinWindow* pin_of(HWND window) noexcept {
    return reinterpret_cast<PinWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void set_zoom(PinWindow& pin, HWND window, float scale, std::optional<Position> anchor) {
    const float clamped = mv_core::pin::clamp_scale(scale, pin.scale);
    RECT rect;
    GetWindowRect(window, &rect);
    Position origin{rect.left, rect.top};
    // Needs the old scale along with the new one, so it comes before pin.scale is overwritten.
    // Without an anchor the top left corner stays where it is.
    if (anchor) origin = mv_core::pin::anchored_origin(origin, *anchor, pin.scale, clamped);
    pin.scale = clamped;
    resize(pin, window, origin, 0);
}

void set_alpha(PinWindow& pin, HWND window, std::uint8_t alpha) {
    pin.alpha = alpha;
    apply_alpha(pin, window);
}

void make_click_through(PinWindow& pin, HWND window) {
    pin.click_through = true;
    // On a layered window this style passes the mouse to whatever lies beneath, so the pin's own
    // menu is out of the mouse's reach; the ReleaseAll command undoes it through
    // release_click_through.
    SetWindowLongPtrW(window, GWL_EXSTYLE,
                      GetWindowLongPtrW(window, GWL_EXSTYLE) | LONG_PTR{WS_EX_TRANSPARENT});
    set_alpha(pin, window, mv_core::pin::click_through_alpha(pin.alpha));
}

void release_click_through(HWND window) {
    PinWindow* pin = pin_of(window);
    // Pins that are not click-through are left alone, so ReleaseAll can go to every window and be
    // repeated.
    if (pin == nullptr || !pin->click_through) return;
    pin->click_through = false;
    SetWindowLongPtrW(window, GWL_EXSTYLE,
                      GetWindowLongPtrW(window, GWL_EXSTYLE) & ~LONG_PTR{WS_EX_TRANSPARENT});
    apply_alpha(*pin, window);
}

}  // namespace mv_core::win::pin
