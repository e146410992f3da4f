#pragma once

// One run of the region-selection overlay over a frozen screen grab.

#include <optional>
#include <vector>

#include "mv-core/src/geometry.h"
#include "mv-core/src/overlay/outcome.h"
#include "mv-core/src/overlay/settings.h"
#include "mv-core/src/result.h"
#include "mv-core/src/win/overlay/state.h"
#include "mv-core/src/win/screen.h"
#include "mv-core/src/win/window.h"

namespace mv_core::win::overlay {

struct OverlayArgs {
    std::vector<screen::MonitorInfo> monitors;          // sorted and numbered
    std::vector<window::WindowCandidate> candidates;    // front-most first; may be empty
    mv_core::overlay::OverlaySettings settings;
    const screen::ScreenBitmap* screen = nullptr;       // the frozen grab of virtual_rect
    Rect virtual_rect;
    std::optional<Rect> last_region;
};

// Dims a copy of the grab, shows the overlay over it and blocks in its
// modal loop until the user decides. The grab stays with the caller.
// `put_text` serves the colour copy.
Result<mv_core::overlay::OverlayOutcome> run_overlay(OverlayArgs args, PutText put_text);

}  // namespace mv_core::win::overlay
