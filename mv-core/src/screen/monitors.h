#pragma once

// The display list in portable form: how monitors are ordered and numbered,
// and which one belongs to a point. The Win32 side fills the records.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/json/tree.h"

namespace mv_core::screen {

inline constexpr std::uint32_t kDefaultDpi = 96;

// One display, in physical virtual-screen pixels.
struct MonitorInfo {
    std::string device;       // display device name, e.g. "\\.\DISPLAY1"
    std::uint64_t index = 0;  // position in the sorted list
    Rect rect;                // the whole monitor
    Rect work;                // without the taskbar and docked bars
    std::uint32_t dpi = kDefaultDpi;
    bool primary = false;

    friend bool operator==(const MonitorInfo&, const MonitorInfo&) = default;
};

// A rectangle from its edges; a negative extent becomes 0.
Rect rect_from_edges(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

// Sorts stably by left edge, then top edge, and numbers the monitors from 0,
// so side-by-side monitors count from left to right and stacked ones from
// top to bottom, whatever order the system reported.
void sort_and_number(std::vector<MonitorInfo>& monitors);

// The first monitor whose rectangle holds (x, y) (right and bottom edges
// excluded), else the one whose centre is nearest, the earlier one on a tie.
// Null for an empty list; otherwise points into `monitors`.
const MonitorInfo* monitor_at(std::span<const MonitorInfo> monitors, std::int32_t x,
                              std::int32_t y);

// {"index", "device", "rect", "work", "dpi", "primary"} as the pages read it.
json::OrderedTree monitor_to_json(const MonitorInfo& monitor);

}  // namespace mv_core::screen
