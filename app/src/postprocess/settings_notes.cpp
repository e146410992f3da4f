/*
 * Records capture progress in the live settings under an exclusive lock, not in the snapshot a
 * pipeline works from.
 */
#include "app/src/postprocess/settings_notes.h"

#include <mutex>

#include "app/src/state/app_state.h"

namespace mirvane_lib::postprocess {

void note_capture(state::AppState& state, const mv_core::capture_service::CaptureSource& source,
                  const mv_core::Rect& rect) {
    std::unique_lock lock(state.config_lock);
    // Other sources leave the earlier region in place.
    if (source.kind == mv_core::capture_service::CaptureSource::Kind::Region) {
        state.config.state.last_region = rect;
    }
    state.config.state.onboarding.captured = true;
    (void)mv_core::config::Config::save(state.config_path, state.config);
}

void note_pinned(state::AppState& state) {
    std::unique_lock lock(state.config_lock);
    // Tested under the lock, so of two pins made at once only the first writes the file.
    if (state.config.state.onboarding.pinned) return;
    state.config.state.onboarding.pinned = true;
    (void)mv_core::config::Config::save(state.config_path, state.config);
}

}  // namespace mirvane_lib::postprocess
