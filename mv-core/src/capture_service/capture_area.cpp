/*
 * Integer arithmetic on rectangles held as corner and size: intersection, midpoint and even-sided
 * recording size.
 */
#include "mv-core/src/capture_service/capture_area.h"

#include <algorithm>

namespace mv_core::capture_service {

std::optional<Rect> clip_to_screen(const Rect& rect, const Rect& screen) {
    // 64-bit edges: x + w of a stored rectangle may not fit 32 bits.
    const std::int64_t left = std::max<std::int64_t>(rect.x, screen.x);
    const std::int64_t top = std::max<std::int64_t>(rect.y, screen.y);
    const std::int64_t right =
        std::min(std::int64_t{rect.x} + rect.w, std::int64_t{screen.x} + screen.w);
    const std::int64_t bottom =
        std::min(std::int64_t{rect.y} + rect.h, std::int64_t{screen.y} + screen.h);
    // Touching edges count as empty: x 0, w 10 against a screen starting at x 10 gives left 10,
    // right 10 and no rectangle.
    if (left >= right || top >= bottom) return std::nullopt;
    return Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

Point centre_of(const Rect& rect) {
    // Plain division rounds toward zero: -3 / 2 is -1, while (-3 - 1) / 2 gives -2.
    auto half = [](std::int32_t v) {  // rounded down, also for negative sides
        return static_cast<std::int32_t>(v >= 0 ? v / 2 : (v - 1) / 2);
    };
    return {static_cast<std::int32_t>(std::int64_t{rect.x} + half(rect.w)),
            static_cast<std::int32_t>(std::int64_t{rect.y} + half(rect.h))};
}

std::int32_t gif_side(std::int32_t side) {
    // The low bit is set for odd negatives too: -5 becomes -6, then 2.
    const std::int32_t even = side - (side & 1);
    return even < 3 ? 2 : even;
}

Rect gif_area(const Rect& selection) {
    return {selection.x, selection.y, gif_side(selection.w), gif_side(selection.h)};
}

}  // namespace mv_core::capture_service
