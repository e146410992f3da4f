#pragma once

// Where the post-capture card goes: the bottom-right corner of a monitor's
// work area, at 360 x 268 logical pixels with a 16-pixel margin, scaled by
// the monitor's DPI. Pure, so every layout can be checked natively.

#include <cstdint>
#include <optional>
#include <span>

#include "app/src/shell/placement.h"
#include "mv-core/src/screen/monitors.h"

namespace mirvane_lib::page_windows {

struct PreviewPlacement {
    mirvane_lib::shell::PhysicalSize size;
    mirvane_lib::shell::PhysicalPosition position;
    friend bool operator==(const PreviewPlacement&, const PreviewPlacement&) = default;
};

// `value` rounded to nearest, halves away from zero, saturating at the int
// range; NaN gives 0.
int round_to_int(double value);

// The monitor the card belongs on: the one at `index` when it names one,
// else the first primary monitor, else the first. Null for an empty list.
const mv_core::screen::MonitorInfo* preview_monitor(
    std::span<const mv_core::screen::MonitorInfo> monitors, std::optional<std::uint64_t> index);

// The card's physical size and outer position. Without any monitor it
// assumes a 1920 x 1040 work area at the origin and 96 DPI.
PreviewPlacement place_preview(std::span<const mv_core::screen::MonitorInfo> monitors,
                               std::optional<std::uint64_t> index);

}  // namespace mirvane_lib::page_windows
