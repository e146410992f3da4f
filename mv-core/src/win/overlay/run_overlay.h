#pragma once

#include <optional>
#include <vector>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/overlay/outcome.h"
#include "mv-core/src/overlay/settings.h"
#include "mv-core/src/screen/monitors.h"
#include "mv-core/src/win/screen.h"
#include "mv-core/src/win/window.h"

namespace mv_core::win::overlay {

struct OverlayArgs {
    std::vector<mv_core::screen::MonitorInfo> monitors;  // sorted and numbered
    std::vector<window::WindowCandidate> candidates;  // front-most first; empty without detection
    mv_core::overlay::OverlaySettings settings;
    const screen::ScreenBitmap& screen;  // the frozen grab of `virtual_rect`, borrowed
    Rect virtual_rect;
    std::optional<Rect> last_region;
};

// Shows the region-selection overlay over the frozen, dimmed screen and
// blocks in its modal loop until the user decides; cancelling is the
// choice Cancelled, not an error. Runs on the calling thread (the capture
// service thread), whose thread messages meanwhile are discarded.
Result<mv_core::overlay::OverlayOutcome> run_overlay(OverlayArgs args);

}  // namespace mv_core::win::overlay
