#pragma once

#include <chrono>
#include <cstdint>

#include "mv-core/src/geometry/geometry.h"

// Where the countdown and the status bubble stand, and what number the
// countdown shows: the window-free half of those windows.
namespace mv_core::countdown {

// A length designed for 96 DPI, in pixels at `dpi`: (dpi × L + 48) ÷ 96.
std::int32_t scaled(std::uint32_t dpi, std::int32_t length);

// The window inside the top-right corner of `area`, a margin of 24 scaled
// pixels from both edges: a square of 96 scaled pixels, widened to the left
// when the label (`label_width` pixels, measured in the font it is drawn
// with) needs more, with 12 scaled pixels on each side of it. It never grows
// wider than the area between the margins.
Rect window_rect(const Rect& area, std::uint32_t dpi, std::int32_t label_width = 0);

// Width and height of the ellipse rounding the window's corners.
std::int32_t corner_ellipse(std::uint32_t dpi);

// Whole seconds left until `deadline`, rounded up; 0 once it has passed.
std::uint32_t seconds_left(std::chrono::steady_clock::time_point now,
                           std::chrono::steady_clock::time_point deadline);

}  // namespace mv_core::countdown
