#include "mv-core/src/win/countdown.h"

#include <mutex>

#include "mv-core/src/countdown/layout.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/utf16.h"
#include "mv-core/src/win/window_class.h"

namespace mv_core::win::countdown {

namespace {

constexpr char kLogTarget[] = "mv_core::win::countdown";

namespace layout = mv_core::countdown;
using Clock = std::chrono::steady_clock;

constexpr wchar_t kClassName[] = L"MirvaneCountdown";
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 50;
constexpr BYTE kAlpha = 235;
constexpr COLORREF kBackground = 0x1B1818;
constexpr COLORREF kMainText = 0xFAFAFA;
constexpr COLORREF kSecondaryText = 0xAAA1A1;
// Bounds the paint drain: a window that never validates must not hang us.
constexpr int kMaxPaintRounds = 8;

UniqueFont make_font(std::uint32_t dpi, std::int32_t height, int weight) {
    return UniqueFont(CreateFontW(-layout::scaled(dpi, height), 0, 0, 0, weight, FALSE, FALSE,
                                  FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                  CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI"));
}

constexpr std::int32_t kNumberHeight = 40;
constexpr std::int32_t kLabelHeight = 11;

UniqueFont make_label_font(std::uint32_t dpi) { return make_font(dpi, kLabelHeight, FW_NORMAL); }

// The label's width in the font it is painted with; 0 when it cannot be
// measured (the window then keeps its square size).
std::int32_t label_width(const std::string& label, std::uint32_t dpi) {
    if (label.empty()) return 0;
    WindowDc screen(nullptr);
    UniqueFont font = make_label_font(dpi);
    if (!screen || !font) return 0;
    SelectionScope select(screen.get(), font.get());
    // Measured as painted: DrawTextW takes the same font fallback for
    // scripts the face lacks.
    const std::wstring text = to_utf16(label);
    RECT box{0, 0, 0, 0};
    if (!DrawTextW(screen.get(), text.c_str(), static_cast<int>(text.size()), &box,
                   DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE)) {
        return 0;
    }
    return box.right - box.left;
}

void paint(HWND hwnd, const CountdownState& state) {
    PaintScope painting(hwnd);
    const HDC dc = painting.dc();
    if (!dc) return;
    RECT client;
    GetClientRect(hwnd, &client);
    {
        UniqueBrush background(CreateSolidBrush(kBackground));
        FillRect(dc, &client, background.get());
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kMainText);
    // Fonts are declared before the selection, so it is undone before they go.
    UniqueFont number_font = make_font(state.dpi, kNumberHeight, FW_SEMIBOLD);
    UniqueFont label_font = make_label_font(state.dpi);
    {
        SelectionScope select(dc, number_font.get());
        RECT number_box = client;
        number_box.bottom -= layout::scaled(state.dpi, 22);
        std::wstring number = std::to_wstring(state.number);
        DrawTextW(dc, number.c_str(), static_cast<int>(number.size()), &number_box,
                  DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        if (!state.label.empty()) {
            SelectObject(dc, label_font.get());
            SetTextColor(dc, kSecondaryText);
            RECT label_box = client;
            label_box.top = client.bottom - layout::scaled(state.dpi, 28);
            std::wstring label = to_utf16(state.label);
            DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &label_box,
                      DT_NOPREFIX | DT_SINGLELINE | DT_CENTER | DT_END_ELLIPSIS);
        }
    }
}

void tick(HWND hwnd, CountdownState& state) {
    // The window never has the focus, so Esc comes from the global key state.
    if (GetAsyncKeyState(VK_ESCAPE) & 0x8000) {
        state.cancelled = true;
        state.done = true;
        return;
    }
    const std::uint32_t left = layout::seconds_left(Clock::now(), state.deadline);
    if (left == 0) {
        state.done = true;
    } else if (left != state.number) {
        state.number = left;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

// The shared window of both uses; null when it could not be made.
UniqueWindow create_window(const Rect& area, CountdownState& state) {
    register_class();
    const Rect at = layout::window_rect(area, state.dpi, label_width(state.label, state.dpi));
    UniqueWindow window(CreateWindowExW(
        WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST,
        kClassName, L"Mirvane", WS_POPUP, at.x, at.y, at.w, at.h, nullptr, nullptr,
        GetModuleHandleW(nullptr), &state));
    if (!window) return window;
    const int ellipse = layout::corner_ellipse(state.dpi);
    UniqueRegion region(CreateRoundRectRgn(0, 0, at.w + 1, at.h + 1, ellipse, ellipse));
    if (region && SetWindowRgn(window.get(), region.get(), TRUE)) {
        region.release();  // the window owns it now
    }
    SetLayeredWindowAttributes(window.get(), 0, kAlpha, LWA_ALPHA);
    // Fails on systems without capture exclusion; the window then shows in
    // grabs, which is all we can do there.
    SetWindowDisplayAffinity(window.get(), WDA_EXCLUDEFROMCAPTURE);
    ShowWindow(window.get(), SW_SHOWNOACTIVATE);
    return window;
}

}  // namespace

void register_class() {
    register_window_class({kClassName, countdown_wnd_proc, CS_DROPSHADOW, IDC_ARROW});
}

LRESULT CALLBACK countdown_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept {
    try {
        CountdownState* state = window_object<CountdownState>(hwnd, msg, lparam);
        if (!state || msg == WM_NCCREATE) return DefWindowProcW(hwnd, msg, wparam, lparam);
        switch (msg) {
            case WM_PAINT:
                paint(hwnd, *state);
                return 0;
            case WM_ERASEBKGND:
                return 1;
            case WM_NCHITTEST:
                return HTTRANSPARENT;
            case WM_TIMER:
                tick(hwnd, *state);
                return 0;
            default:
                return DefWindowProcW(hwnd, msg, wparam, lparam);
        }
    } catch (const std::exception& e) {
        log::log_warn(kLogTarget, log::format_text("countdown: {}", e.what()));
    } catch (...) {
        log::log_warn(kLogTarget, "countdown: unknown failure");
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

bool run_countdown(std::uint32_t seconds, const Rect& area, std::uint32_t dpi,
                   const std::string& label) {
    if (seconds == 0) return true;
    auto state = std::make_unique<CountdownState>();
    state->label = label;
    state->deadline = Clock::now() + std::chrono::seconds(seconds);
    state->number = seconds;
    state->dpi = dpi;
    UniqueWindow window = create_window(area, *state);
    if (!window) {
        // The capture still happens on time, only without the window.
        Sleep(seconds * 1000);
        return true;
    }
    SetTimer(window.get(), kTickTimer, kTickMs, nullptr);

    std::optional<WPARAM> quit;
    MSG msg;
    while (!state->done) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit = msg.wParam;
            break;
        }
        if (got == -1) break;
        if (!msg.hwnd) continue;  // hot keys and wake-ups: dropped, like the overlay's loop
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    KillTimer(window.get(), kTickTimer);
    window.reset();
    // The quit was meant for the thread's own loop, which must still see it.
    if (quit) PostQuitMessage(static_cast<int>(*quit));
    Sleep(30);  // lets the window leave the screen before the grab that follows
    return !state->cancelled;
}

std::optional<Bubble> show_bubble(const Rect& area, std::uint32_t dpi, std::uint32_t number,
                                  const std::string& label) {
    auto state = std::make_unique<CountdownState>();
    state->label = label;
    state->deadline = Clock::now() + std::chrono::hours(1);
    state->number = number;
    state->dpi = dpi;
    UniqueWindow window = create_window(area, *state);
    if (!window) return std::nullopt;
    dispatch_paint(window.get());
    return Bubble(std::move(window), std::move(state));
}

void Bubble::show_number(std::uint32_t number) {
    state_->number = number;
    InvalidateRect(window_.get(), nullptr, FALSE);
    dispatch_paint(window_.get());
}

void dispatch_paint(HWND window) {
    MSG msg;
    for (int round = 0;
         round < kMaxPaintRounds && PeekMessageW(&msg, window, WM_PAINT, WM_PAINT, PM_REMOVE);
         ++round) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace mv_core::win::countdown
