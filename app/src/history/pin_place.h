#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/screen/monitors.h"

namespace mirvane_lib::history {

// Where a pinned capture of `width` × `height` goes: centred on the cursor
// and then moved inside `area` as far as it fits; one wider or taller than
// the area starts at the area's left or top edge.
mv_core::Point pin_position(mv_core::Point cursor, const mv_core::Rect& area, std::uint32_t width,
                            std::uint32_t height);

// The work area of the monitor under (or nearest to) the cursor; the
// virtual screen when no monitor is known.
mv_core::Rect pin_area(std::span<const mv_core::screen::MonitorInfo> monitors,
                       mv_core::Point cursor, const mv_core::Rect& virtual_screen);

}  // namespace mirvane_lib::history
