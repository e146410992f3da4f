#pragma once

#include <cstdint>
#include <span>

#include "mv-core/src/geometry.h"

namespace mv_core::overlay {

// What the overlay needs of a display: its place in the sorted monitor
// list, its rectangle and its effective DPI.
struct OverlayMonitor {
    std::uint64_t index = 0;
    Rect rect;
    std::uint32_t dpi = 96;
};

// The first monitor containing the point, else the one whose centre is
// nearest (the earlier one on a tie); none for an empty list.
const OverlayMonitor* monitor_at(std::span<const OverlayMonitor> monitors, Point point);

}  // namespace mv_core::overlay
