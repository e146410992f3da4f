#pragma once

// What a capture writes back into the settings: the last region and the
// onboarding steps. Each write takes the settings' write lock, changes the
// settings in memory and saves the file before it lets go, so the file
// never lags behind memory and a concurrent write of other settings cannot
// undo it. A failed save is dropped: the capture itself is done.

#include "mv-core/src/capture_service/outcomes.h"
#include "mv-core/src/geometry/geometry.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::postprocess {

// A region capture becomes the last region; every capture marks the
// onboarding step "captured". The file is written each time.
void note_capture(state::AppState& state, const mv_core::capture_service::CaptureSource& source,
                  const mv_core::Rect& rect);

// Marks the onboarding step "pinned", writing the file only when the step
// was not marked yet.
void note_pinned(state::AppState& state);

}  // namespace mirvane_lib::postprocess
