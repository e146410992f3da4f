#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/overlay/layout.h"

namespace mv_core::overlay {

enum class FontWeight : std::uint8_t { Normal, Semibold };

// What the overlay's state asks of its window: text measuring, repaints,
// the real cursor, the clipboard and the message timer. The Windows overlay
// implements it with GDI and user32; tests record the calls.
class OverlayHost {
public:
    virtual ~OverlayHost() = default;

    // The extent of `text` in the overlay font of that DPI and weight.
    virtual BoxSize measure(const std::string& text, std::uint32_t dpi, FontWeight weight) = 0;
    // Requests a repaint of an area in virtual-screen coordinates.
    virtual void invalidate(const Rect& area) = 0;
    // Moves the mouse pointer; the move comes back as on_move.
    virtual void move_cursor(Point to) = 0;
    // Where the mouse pointer is now; none when it cannot be read.
    virtual std::optional<Point> cursor_position() = 0;
    // Puts Unicode text on the clipboard; false when the clipboard refused.
    virtual bool put_text(const std::string& text) = 0;
    // (Re)starts the timer that ends a shown message, calling on_message_timer.
    virtual void start_message_timer(std::uint32_t ms) = 0;
};

}  // namespace mv_core::overlay
