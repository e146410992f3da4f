/*
 * Orders and numbers the display records, finds the one that belongs to a point and writes a
 * record as JSON. sort_and_number should run once the list is filled, since the index that
 * monitor_to_json emits is assigned there. monitor_at needs no sorting to work, but list order
 * decides between overlapping or equally near monitors.
 */
#include "mv-core/src/screen/monitors.h"

#include <algorithm>
#include <limits>

namespace mv_core::screen {

Rect rect_from_edges(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    // In 64 bits: edges far apart must not wrap into a negative extent.
    const auto extent = [](std::int32_t low, std::int32_t high) {
        // Left 100 and right 50 give −50, which becomes extent 0.
        const std::int64_t size = std::int64_t{high} - low;
        return static_cast<std::int32_t>(
            std::clamp<std::int64_t>(size, 0, std::numeric_limits<std::int32_t>::max()));
    };
    return {left, top, extent(left, right), extent(top, bottom)};
}

void sort_and_number(std::vector<MonitorInfo>& monitors) {
    std::stable_sort(monitors.begin(), monitors.end(),
                     [](const MonitorInfo& a, const MonitorInfo& b) {
                         // Left edges may be negative: a monitor at −1920 gets index 0 ahead of
                         // one at 0.
                         if (a.rect.x != b.rect.x) return a.rect.x < b.rect.x;
                         return a.rect.y < b.rect.y;
                     });
    for (std::size_t i = 0; i < monitors.size(); ++i) monitors[i].index = i;
}

namespace {

bool contains(const Rect& rect, std::int32_t x, std::int32_t y) {
    // A monitor at 0 with width 1920 holds 1919 but not 1920, which belongs to its right-hand
    // neighbour. The sums are 64-bit because position plus extent can exceed 32 bits.
    return x >= rect.x && std::int64_t{x} < std::int64_t{rect.x} + rect.w && y >= rect.y &&
           std::int64_t{y} < std::int64_t{rect.y} + rect.h;
}

std::int64_t squared_distance_to_centre(const Rect& rect, std::int32_t x, std::int32_t y) {
    const std::int64_t cx = std::int64_t{rect.x} + rect.w / 2;
    const std::int64_t cy = std::int64_t{rect.y} + rect.h / 2;
    const std::int64_t dx = x - cx;
    const std::int64_t dy = y - cy;
    return dx * dx + dy * dy;
}

}  // namespace

const MonitorInfo* monitor_at(std::span<const MonitorInfo> monitors, std::int32_t x,
                              std::int32_t y) {
    for (const MonitorInfo& monitor : monitors) {
        if (contains(monitor.rect, x, y)) return &monitor;
    }
    const MonitorInfo* nearest = nullptr;
    std::int64_t best = 0;
    for (const MonitorInfo& monitor : monitors) {
        const std::int64_t distance = squared_distance_to_centre(monitor.rect, x, y);
        // The null test accepts the first monitor whatever its distance, so the initial best of 0
        // is never compared. The strict comparison keeps the earlier monitor on a tie.
        if (!nearest || distance < best) {
            nearest = &monitor;
            best = distance;
        }
    }
    return nearest;
}

json::OrderedTree monitor_to_json(const MonitorInfo& monitor) {
    json::OrderedTree out = json::OrderedTree::object();
    out["index"] = monitor.index;
    out["device"] = monitor.device;
    out["rect"] = rect_to_json(monitor.rect);
    out["work"] = rect_to_json(monitor.work);
    out["dpi"] = monitor.dpi;
    out["primary"] = monitor.primary;
    return out;
}

}  // namespace mv_core::screen
