#pragma once

// What each event of the capture service does: a finished capture goes
// through the pipeline, a failed one gets "capture:failed" and the error
// card, a cancelled one "capture:cancelled", a GIF recording is kept and
// shown, and the steps hot key toggles the step recorder. Every kind but
// the steps hot key ends by showing the main window again when the capture
// had hidden it.
//
// Runs on the event's own thread; the system around it comes in as
// EventSystem, which the Windows side fills and the tests fake.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/src/capture/capture_done.h"
#include "app/src/postprocess/gif_branch.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/capture_service/events.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::postprocess {

struct EventSystem {
    std::function<mv_core::Status<>(mv_core::capture_service::CaptureOutcome outcome)>
        process_capture;
    GifBranchSystem gif;  // its show_preview also shows the error card
    capture::EmitToAllPages emit;
    std::function<void()> toggle_steps;
    std::function<void()> show_main_window;
};

void handle_event(state::AppState& state, mv_core::capture_service::ServiceEvent event,
                  const EventSystem& system);

}  // namespace mirvane_lib::postprocess
