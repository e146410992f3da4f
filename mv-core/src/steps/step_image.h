#pragma once

#include <cstdint>
#include <optional>

#include "mv-core/src/geometry/geometry.h"

// Where a click lands in a step's stored screenshot, and the part of it
// that is read for the click's label. Pure; any thread.
namespace mv_core::steps {

// Screenshots are stored at most this many pixels wide and high.
inline constexpr std::uint32_t kMaxStepImageSide = 2560;

// A click point scaled by `factor` (the stored width over the grabbed one):
// each coordinate rounded half away from zero and held to the 32-bit range;
// not-a-number gives 0.
Point scale_point(Point point, float factor);

// The area read for the label of a click at `point`: 640 × 180 pixels around
// it, clipped to the image; none when nothing of it is inside.
std::optional<Rect> label_area(std::uint32_t width, std::uint32_t height, Point point);

}  // namespace mv_core::steps
