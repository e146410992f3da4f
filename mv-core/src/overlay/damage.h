#pragma once

#include <cstdint>
#include <vector>

#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/overlay/layout.h"

namespace mv_core::overlay {

// The areas a layout paints, for invalidating it (at most six): the
// selection and the magnifier grown by margin + 1 for their outer frames,
// the label, both crosshair lines and the hint box.
std::vector<Rect> damage_rects(const OverlayLayout& layout, std::int32_t margin);

}  // namespace mv_core::overlay
