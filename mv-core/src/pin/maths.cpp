/*
 * Turns scales, wheel rotation and opacity percentages into window sizes, positions and alpha
 * values, with pure functions that share no state. Scaled pixel lengths go through
 * round_saturating and then 64-bit sums that saturate narrows, so extreme sizes stop at the 32-bit
 * limits. wheel_scale leaves its result unclamped; clamp_scale is what applies the zoom limits.
 */
#include "mv-core/src/pin/maths.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mv_core::pin {
namespace {

std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int32_t round_saturating(float v) {
    if (std::isnan(v)) return 0;
    const float rounded = std::round(v);  // halves away from zero
    // A float cannot hold 2^31 − 1, so the bound is 2^31 itself; casting a value outside the
    // integer's range would be undefined.
    if (rounded >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (rounded <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

Size window_size(std::uint32_t width, std::uint32_t height, float scale) {
    const auto side = [scale](std::uint32_t pixels) {
        const std::int32_t scaled = round_saturating(static_cast<float>(pixels) * scale);
        return saturate(std::int64_t{std::max(scaled, kMinImageSide)} + 2 * kFrame);
    };
    return {side(width), side(height)};
}

float clamp_scale(float requested, float current) {
    if (std::isnan(requested)) return current;
    return std::clamp(requested, kMinScale, kMaxScale);
}

Position anchored_origin(Position origin, Position anchor, float old_scale, float new_scale) {
    const auto axis = [&](std::int32_t start, std::int32_t at) {
        // The frame does not scale, so it is taken off before zooming. Origin 100 and anchor 301
        // from scale 1 to 2 give offset 200, moved 400 and a new origin of −100.
        const std::int64_t offset = std::int64_t{at} - start - kFrame;  // into the image
        const float moved = static_cast<float>(offset) / old_scale * new_scale;
        return saturate(std::int64_t{at} - round_saturating(moved) - kFrame);
    };
    return {axis(origin.x, anchor.x), axis(origin.y, anchor.y)};
}

float wheel_scale(float scale, int wheel_delta) {
    const float notches = static_cast<float>(wheel_delta) / kWheelDelta;
    return scale * std::pow(kZoomStep, notches);
}

std::uint8_t wheel_alpha(std::uint8_t alpha, int wheel_delta) {
    const float notches = static_cast<float>(wheel_delta) / kWheelDelta;
    // Half a notch (60) gives 12.5, so alpha changes by 12.
    const int change = static_cast<int>(notches * 25.0f);  // truncated toward zero
    return static_cast<std::uint8_t>(std::clamp(int{alpha} + change, int{kMinAlpha}, 255));
}

std::uint8_t alpha_for_level(int percent) {
    return static_cast<std::uint8_t>(std::clamp(percent, 0, 100) * 255 / 100);
}

bool level_marked(int percent, std::uint8_t alpha) {
    // Alpha 216 is 84 percent in whole numbers, so it marks 80; with levels 20 apart, at most one
    // is marked.
    return std::abs(percent - int{alpha} * 100 / 255) < 5;
}

std::uint8_t click_through_alpha(std::uint8_t alpha) { return std::min(alpha, kClickThroughAlpha); }

bool pixels_fit(std::uint32_t width, std::uint32_t height, std::uint64_t length) {
    // At most 2^32 × 2^32 pixels: the product of width and height fits in
    // 64 bits, and times four only when it is below 2^62.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (pixels > (std::numeric_limits<std::uint64_t>::max() >> 2)) return false;
    return pixels * 4 == length;
}

}  // namespace mv_core::pin
