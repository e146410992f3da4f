/*
 * Connects the selection model to Windows. Input goes to the model, which calls back through the
 * host methods to measure text, invalidate areas, move the cursor, copy text or start a timer. The
 * model works in virtual-screen coordinates and the window in client ones, with to_client
 * converting between them.
 */
#include "mv-core/src/win/overlay/state.h"

#include "mv-core/src/win/utf16.h"

namespace mv_core::win::overlay {
namespace {

// The screen DC serves only as a pattern and is released on return; the memory DC lives on and
// belongs to the caller.
HDC compatible_screen_dc() {
    WindowDc screen(nullptr);
    return CreateCompatibleDC(screen.get());
}

}  // namespace

// The input is moved into model_, so the font name has to be read back from there, which relies on
// model_ being declared before fonts_.
OverlayState::OverlayState(mv_core::overlay::OverlayInput input, HBITMAP bright, HBITMAP dimmed,
                           PutText put_text)
    : model_(std::move(input), *this),
      put_text_(put_text),
      fonts_(to_utf16(model_.settings().font)),
      bright_dc_(compatible_screen_dc()),
      dimmed_dc_(compatible_screen_dc()),
      measure_dc_(compatible_screen_dc()),
      bright_selection_(bright_dc_.get(), bright),
      dimmed_selection_(dimmed_dc_.get(), dimmed) {}

void OverlayState::handle_key(std::uint32_t virtual_key) {
    // A negative value means the key is down; the low bit only tells the toggle state.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    model_.handle_key(virtual_key, {ctrl, shift});
}

mv_core::overlay::BoxSize OverlayState::measure(const std::string& text, std::uint32_t dpi,
                                                mv_core::overlay::FontWeight weight) {
    Measured& last = measured_[weight == mv_core::overlay::FontWeight::Semibold ? 1 : 0];
    if (last.dpi == dpi && last.text == text) return last.size;
    const HFONT chosen = font(dpi, weight);
    // Failures return a zero size without touching the kept entry, so the next call measures
    // again.
    if (!chosen) return {};
    SelectionScope select(measure_dc_.get(), chosen);
    const std::wstring wide = to_utf16(text);
    SIZE extent{};
    if (!GetTextExtentPoint32W(measure_dc_.get(), wide.c_str(), static_cast<int>(wide.size()),
                               &extent)) {
        return {};
    }
    last = {text, dpi, {extent.cx, extent.cy}};
    return last.size;
}

Rect OverlayState::to_client(const Rect& r) const {
    const Rect& screen = model_.virtual_rect();
    // With a monitor left of the primary one, screen.x may be -1920, and a rectangle at x -1900
    // lands at client x 20.
    return {r.x - screen.x, r.y - screen.y, r.w, r.h};
}

void OverlayState::invalidate(const Rect& area) {
    if (!window_ || area.w <= 0 || area.h <= 0) return;
    const Rect c = to_client(area);
    const RECT rect{c.x, c.y, c.x + c.w, c.y + c.h};
    // No background erase is asked for, since paint covers the area itself and erasing first would
    // flicker.
    InvalidateRect(window_, &rect, FALSE);
}

void OverlayState::move_cursor(Point to) { SetCursorPos(to.x, to.y); }

std::optional<Point> OverlayState::cursor_position() {
    POINT now{};
    if (!GetCursorPos(&now)) return std::nullopt;
    return Point{now.x, now.y};
}

bool OverlayState::put_text(const std::string& text) { return put_text_ && put_text_(text); }

void OverlayState::start_message_timer(std::uint32_t ms) {
    // Setting the timer again under the same id restarts it, so a new message gets its full time.
    if (window_) SetTimer(window_, kMessageTimer, ms, nullptr);
}

}  // namespace mv_core::win::overlay
