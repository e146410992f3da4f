#pragma once

// The arithmetic of capture areas: clipping to the virtual screen, the
// centre used to find a rectangle's monitor, and the size a GIF records.

#include <cstdint>
#include <optional>

#include "mv-core/src/geometry/geometry.h"

namespace mv_core::capture_service {

// The part of `rect` on `screen`; none unless it has width and height.
std::optional<Rect> clip_to_screen(const Rect& rect, const Rect& screen);

// x + w / 2, y + h / 2, the halves rounded down.
Point centre_of(const Rect& rect);

// A GIF side: rounded down to even, at least 2 (0 to 3 give 2, 5 gives 4).
std::int32_t gif_side(std::int32_t side);

// The recorded rectangle of a GIF selection: same corner, even sides.
Rect gif_area(const Rect& selection);

}  // namespace mv_core::capture_service
