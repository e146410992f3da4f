/*
 * Turns a box of the captured image into whole pixels and a block size for the working image,
 * clamping floats before the integer casts, which are undefined for values out of range.
 */
#include "app/src/workflow/redact_area.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirvane_lib::workflow {
namespace {

// Saturating: beyond the range gives the nearest limit, NaN gives 0.
std::int32_t to_int32(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, kLow, kHigh));
}

}  // namespace

PixelateArea pixelate_area(const SensitiveBox& box, float scale) {
    const float x = box.x * scale;
    const float y = box.y * scale;
    const float w = box.w * scale;
    const float h = box.h * scale;
    PixelateArea area;
    area.rect = {to_int32(std::floor(x)), to_int32(std::floor(y)), to_int32(std::ceil(w)),
                 to_int32(std::ceil(h))};
    // A scaled height of 40 gives 16; 10 gives 4, raised to 6. NaN passes through clamp unchanged,
    // so it is tested first.
    const float block = std::round(h / 2.5f);
    area.block = std::isnan(block) ? 6 : static_cast<std::uint32_t>(std::clamp(block, 6.0f, 24.0f));
    return area;
}

}  // namespace mirvane_lib::workflow
