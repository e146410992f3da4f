/*
 * Converts logical sizes to physical pixels and places a frame on a work area. The arithmetic runs
 * in 64-bit integers and narrows to int only at the end, through one clamp, so sums and products
 * of extreme inputs cannot overflow on the way.
 */
#include "app/src/shell/placement.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace mirvane_lib::shell {
namespace {

int saturate(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace

int to_physical(int logical, unsigned dpi) {
    const std::int64_t scale = dpi == 0 ? 96 : dpi;
    const std::int64_t product = static_cast<std::int64_t>(logical) * scale;
    // Adding half the divisor before a truncating division rounds to nearest, and negatives are
    // negated first to mirror positives. At 120 dpi, 3 gives 360, then 408 / 96 = 4; -3 gives -4.
    const std::int64_t rounded = product >= 0 ? (product + 48) / 96 : -((-product + 48) / 96);
    return saturate(rounded);
}

PhysicalSize to_physical(LogicalSize size, unsigned dpi) {
    return {to_physical(size.width, dpi), to_physical(size.height, dpi)};
}

PhysicalRect centred_frame(PhysicalSize inner, FrameInsets insets, PhysicalRect work) {
    const std::int64_t width = std::int64_t{inner.width} + insets.left + insets.right;
    const std::int64_t height = std::int64_t{inner.height} + insets.top + insets.bottom;
    // Floor halves, so an odd remainder leaves the extra pixel below and right.
    const auto start = [](std::int64_t origin, std::int64_t room, std::int64_t size) {
        const std::int64_t spare = room - size;
        if (spare <= 0) return origin;
        return origin + spare / 2;
    };
    return {saturate(start(work.x, work.width, width)),
            saturate(start(work.y, work.height, height)), saturate(width), saturate(height)};
}

}  // namespace mirvane_lib::shell
