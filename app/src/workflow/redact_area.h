#pragma once

#include <cstdint>

#include "app/src/workflow/workflow_context.h"
#include "mv-core/src/geometry/geometry.h"

namespace mirvane_lib::workflow {

// The rectangle of the working image that hides one sensitive box, and the
// block size it is pixelated with.
struct PixelateArea {
    mv_core::Rect rect;
    std::uint32_t block = 0;
};

// `box` is in pixels of the captured image; `scale` is the working image's
// width over the captured image's, applied to both axes. The rectangle
// covers every pixel the scaled box touches; the block grows with the
// box's height (a text line's height over 2.5) from 6 to 24 pixels.
PixelateArea pixelate_area(const SensitiveBox& box, float scale);

}  // namespace mirvane_lib::workflow
