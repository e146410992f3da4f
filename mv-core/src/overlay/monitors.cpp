/*
 * Finds the monitor for a point in one pass: a containing rectangle returns at once, while the
 * nearest centre is remembered as the fallback for points in gaps or outside the desktop.
 */
#include "mv-core/src/overlay/monitors.h"

#include <limits>

namespace mv_core::overlay {

const OverlayMonitor* monitor_at(std::span<const OverlayMonitor> monitors, Point p) {
    const OverlayMonitor* nearest = nullptr;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (const OverlayMonitor& m : monitors) {
        const Rect& r = m.rect;
        // Right and bottom edges are exclusive, so a shared border belongs to one neighbour.
        if (p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h) return &m;
        const std::int64_t dx = static_cast<std::int64_t>(p.x) - (r.x + r.w / 2);
        const std::int64_t dy = static_cast<std::int64_t>(p.y) - (r.y + r.h / 2);
        const std::int64_t distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            nearest = &m;
        }
    }
    return nearest;
}

}  // namespace mv_core::overlay
