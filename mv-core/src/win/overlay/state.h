#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "mv-core/src/overlay/host.h"
#include "mv-core/src/overlay/model.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/overlay/fonts.h"

namespace mv_core::win::overlay {

// The timer that ends the overlay's short on-screen messages.
inline constexpr UINT_PTR kMessageTimer = 1;
// The timer that brings the overlay back to the front while it runs.
inline constexpr UINT_PTR kForegroundTimer = 2;

using PutText = bool (*)(const std::string& text);

// The overlay window's state: the selection model, the frozen screen in a
// bright and a dimmed memory DC, a measuring DC and the fonts. It answers
// the model's requests with GDI and user32 and paints from the model's
// layout. Lives for one run of the overlay; the window's user data points
// to it. Used on the overlay's thread only.
class OverlayState final : public mv_core::overlay::OverlayHost {
public:
    // `bright` and `dimmed` are bitmaps of the virtual screen's size; they
    // stay with the caller and must outlive the state. `put_text` puts
    // Unicode text on the clipboard and tells whether it could.
    OverlayState(mv_core::overlay::OverlayInput input, HBITMAP bright, HBITMAP dimmed,
                 PutText put_text);
    OverlayState(const OverlayState&) = delete;
    OverlayState& operator=(const OverlayState&) = delete;
    ~OverlayState() override = default;

    // False when a memory DC could not be made.
    bool ready() const { return bright_dc_ && dimmed_dc_ && measure_dc_; }
    void attach(HWND window) { window_ = window; }
    HWND window() const { return window_; }

    mv_core::overlay::OverlayModel& model() { return model_; }
    const mv_core::overlay::OverlayModel& model() const { return model_; }

    void handle_key(std::uint32_t virtual_key);
    void on_move(Point at) { model_.on_move(at); }
    void on_click(Point at) { model_.on_click(at); }
    void relayout() { model_.relayout(); }
    // Paints the update area (client coordinates) through the back buffer.
    // With a `region` (client coordinates) only its part of the area is
    // drawn: the damage of a move is a few thin lines and boxes whose
    // bounding box may be most of the screen. The target must then be
    // clipped to the region already, as BeginPaint's DC is.
    void paint(HDC target, const RECT& update, HRGN region = nullptr);

    HFONT font(std::uint32_t dpi, mv_core::overlay::FontWeight weight) {
        return fonts_.font(dpi, weight);
    }
    mv_core::overlay::BoxSize measure(const std::string& text, std::uint32_t dpi,
                                      mv_core::overlay::FontWeight weight) override;

    void invalidate(const Rect& area) override;
    void move_cursor(Point to) override;
    std::optional<Point> cursor_position() override;
    bool put_text(const std::string& text) override;
    void start_message_timer(std::uint32_t ms) override;

    // Client coordinates of a virtual-screen rectangle.
    Rect to_client(const Rect& r) const;

private:
    // The back buffer, of the client's size, made on the first paint; null
    // when it cannot be made.
    HDC back_buffer(HDC target);
    void paint_parts(HDC dc, const Rect& area);
    void paint_magnifier(HDC dc, const mv_core::overlay::MagnifierLayout& m, std::uint32_t dpi);

    // The last text measured per weight: the hint stays the same over most
    // moves, and measuring text is not cheap.
    struct Measured {
        std::string text;
        std::uint32_t dpi = 0;
        mv_core::overlay::BoxSize size;
    };

    mv_core::overlay::OverlayModel model_;
    Measured measured_[2];
    PutText put_text_;
    HWND window_ = nullptr;
    FontCache fonts_;
    UniqueMemoryDc bright_dc_;
    UniqueMemoryDc dimmed_dc_;
    UniqueMemoryDc measure_dc_;
    UniqueMemoryDc back_dc_;
    UniqueBitmap back_bitmap_;
    // Declared after their DCs and bitmaps: the kept bitmaps go back before
    // a DC or a selected bitmap dies.
    SelectionScope bright_selection_;
    SelectionScope dimmed_selection_;
    std::optional<SelectionScope> back_selection_;
};

}  // namespace mv_core::win::overlay
