#include "app/src/history/pin_place.h"

#include <algorithm>

namespace mirvane_lib::history {
namespace {

// One axis, in 64 bits so that no sum can overflow; the result lies in
// the area's range or at its start, so it fits 32 bits again.
std::int32_t place(std::int32_t cursor, std::int32_t start, std::int32_t extent,
                   std::uint32_t size) {
    const std::int64_t wanted = std::int64_t{cursor} - std::int64_t{size} / 2;
    const std::int64_t span = std::max<std::int64_t>(extent, 0);
    const std::int64_t last = std::int64_t{start} + span - std::min<std::int64_t>(span, size);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, start, last));
}

}  // namespace

mv_core::Point pin_position(mv_core::Point cursor, const mv_core::Rect& area, std::uint32_t width,
                            std::uint32_t height) {
    return {place(cursor.x, area.x, area.w, width), place(cursor.y, area.y, area.h, height)};
}

mv_core::Rect pin_area(std::span<const mv_core::screen::MonitorInfo> monitors,
                       mv_core::Point cursor, const mv_core::Rect& virtual_screen) {
    const auto* monitor = mv_core::screen::monitor_at(monitors, cursor.x, cursor.y);
    return monitor ? monitor->work : virtual_screen;
}

}  // namespace mirvane_lib::history
