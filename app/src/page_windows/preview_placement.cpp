/*
 * Turns a monitor list and an optional index into the card's physical size and top-left corner.
 * place_preview takes its monitor from preview_monitor, scales the logical measures by that
 * monitor's DPI, and subtracts them from the right and bottom edges of its work area. With an
 * empty list the fallback edges and the default DPI go through the same arithmetic. Nothing is
 * kept between calls.
 */
#include "app/src/page_windows/preview_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirvane_lib::page_windows {

namespace {

using mv_core::screen::MonitorInfo;

constexpr double kWidth = 360;
constexpr double kHeight = 268;
constexpr double kMargin = 16;
constexpr std::int64_t kFallbackRight = 1920;
constexpr std::int64_t kFallbackBottom = 1040;

// Narrows only after the subtraction was done in 64 bits, so a corner beyond the int range stops
// at the limit.
int saturate(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

}  // namespace

int round_to_int(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);  // halves away from zero
    // Compared before the cast, because converting a double outside the int range is undefined.
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(rounded);
}

const MonitorInfo* preview_monitor(std::span<const MonitorInfo> monitors,
                                   std::optional<std::uint64_t> index) {
    if (monitors.empty()) return nullptr;
    // An index past the end, such as 2 of two monitors, falls through to the primary one.
    if (index && *index < monitors.size()) return &monitors[*index];
    for (const MonitorInfo& monitor : monitors) {
        if (monitor.primary) return &monitor;
    }
    return &monitors.front();
}

PreviewPlacement place_preview(std::span<const MonitorInfo> monitors,
                               std::optional<std::uint64_t> index) {
    std::int64_t right = kFallbackRight;
    std::int64_t bottom = kFallbackBottom;
    std::uint32_t dpi = mv_core::screen::kDefaultDpi;
    if (const MonitorInfo* monitor = preview_monitor(monitors, index)) {
        // 64-bit sums: a far-off work area must not wrap around.
        right = std::int64_t{monitor->work.x} + monitor->work.w;
        bottom = std::int64_t{monitor->work.y} + monitor->work.h;
        // A monitor whose DPI is unknown counts as 100 %, not as a card of
        // no size at all.
        if (monitor->dpi != 0) dpi = monitor->dpi;
    }
    // At 144 DPI the scale is 1.5, giving 540 x 402 and a margin of 24; a work area ending at
    // 2560, 1400 then puts the corner at 1996, 974.
    const double scale = static_cast<double>(dpi) / 96.0;
    const int width = std::max(round_to_int(kWidth * scale), 0);
    const int height = std::max(round_to_int(kHeight * scale), 0);
    const int margin = round_to_int(kMargin * scale);
    PreviewPlacement placement;
    placement.size = {width, height};
    placement.position = {saturate(right - width - margin), saturate(bottom - height - margin)};
    return placement;
}

}  // namespace mirvane_lib::page_windows
