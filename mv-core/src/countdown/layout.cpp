/*
 * Works out the countdown window's rectangle and the number it shows, without touching a window.
 * Design lengths pass through scaled first, so window_rect does its arithmetic in pixels of the
 * given DPI.
 */
#include "mv-core/src/countdown/layout.h"

#include <algorithm>

namespace mv_core::countdown {

namespace {
constexpr std::int32_t kSide = 96;
constexpr std::int32_t kMargin = 24;
constexpr std::int32_t kCornerEllipse = 20;
constexpr std::int32_t kLabelPadding = 12;
}  // namespace

std::int32_t scaled(std::uint32_t dpi, std::int32_t length) {
    // The product is taken in 64 bits so it cannot overflow, and 48 is half the divisor, for
    // rounding: 20 at 100 DPI gives 2048 / 96 = 21.
    const std::int64_t pixels = (static_cast<std::int64_t>(dpi) * length + 48) / 96;
    return static_cast<std::int32_t>(pixels);
}

Rect window_rect(const Rect& area, std::uint32_t dpi, std::int32_t label_width) {
    const std::int32_t side = scaled(dpi, kSide);
    const std::int32_t margin = scaled(dpi, kMargin);
    const std::int32_t wanted = std::max(side, label_width + 2 * scaled(dpi, kLabelPadding));
    // At 96 DPI a label of 200 wants 224, but an area 200 wide leaves 152. The outer max keeps the
    // full side even in a narrower area.
    const std::int32_t width = std::max(side, std::min(wanted, area.w - 2 * margin));
    return Rect{area.x + area.w - width - margin, area.y + margin, width, side};
}

std::int32_t corner_ellipse(std::uint32_t dpi) { return scaled(dpi, kCornerEllipse); }

std::uint32_t seconds_left(std::chrono::steady_clock::time_point now,
                           std::chrono::steady_clock::time_point deadline) {
    if (now >= deadline) return 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    return static_cast<std::uint32_t>((left + 999) / 1000);
}

}  // namespace mv_core::countdown
