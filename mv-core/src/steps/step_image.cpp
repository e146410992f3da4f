/*
 * Turns a click into stored-image coordinates and cuts out the label area around it. Both steps
 * keep their results inside 32 bits: scaling saturates, and the area is worked out in 64 bits and
 * clipped before it is narrowed.
 */
#include "mv-core/src/steps/step_image.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mv_core::steps {
namespace {

constexpr std::int64_t kHalfWidth = 320;
constexpr std::int64_t kHalfHeight = 90;

std::int32_t scale(std::int32_t value, float factor) {
    const float scaled = std::round(static_cast<float>(value) * factor);  // half away from zero
    if (std::isnan(scaled)) return 0;
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    if (scaled <= static_cast<float>(kMin)) return kMin;
    // As a float, the largest value rounds up to 2147483648, so >= is needed: casting that number
    // would overflow.
    if (scaled >= static_cast<float>(kMax)) return kMax;
    return static_cast<std::int32_t>(scaled);
}

}  // namespace

Point scale_point(Point point, float factor) {
    return {scale(point.x, factor), scale(point.y, factor)};
}

std::optional<Rect> label_area(std::uint32_t width, std::uint32_t height, Point point) {
    const std::int64_t x0 = std::max<std::int64_t>(point.x - kHalfWidth, 0);
    const std::int64_t x1 = std::min<std::int64_t>(width, std::int64_t{point.x} + kHalfWidth);
    const std::int64_t y0 = std::max<std::int64_t>(point.y - kHalfHeight, 0);
    const std::int64_t y1 = std::min<std::int64_t>(height, std::int64_t{point.y} + kHalfHeight);
    // The size comes from the clipped edges: at x = 100 in an image 1000 wide, x0 is 0 and x1 is
    // 420, so 420 columns remain.
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rect{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
                static_cast<std::int32_t>(x1 - x0), static_cast<std::int32_t>(y1 - y0)};
}

}  // namespace mv_core::steps
