#pragma once

#include <functional>
#include <memory>

#include "app/src/steps/recording.h"
#include "app/src/win/app/app.h"

namespace mirvane_lib::win::steps {

// The steps session's context on the running program: the real recorder,
// the page windows and events, label threads and the system clock. The
// ports keep only a weak hold on the program, so a recorder left running
// at exit ends without reaching a state that is going away.
std::shared_ptr<const mirvane_lib::steps::StepsContext> steps_context(const app::AppHandle& app);

// Starts the system's recorder. Its events go to on_recorder_event on
// `context` with `generation`, each while `hold` gives a non-null hold on
// what the context's state belongs to (none once the program is ending).
using Hold = std::function<std::shared_ptr<const void>()>;
mirvane_lib::steps::RecorderStart start_system_recorder(
    std::shared_ptr<const mirvane_lib::steps::StepsContext> context, Hold hold,
    mirvane_lib::steps::RecorderOptions options, std::uint64_t generation);

// The text near a click, in the preferred recognition language under the
// process-wide recognition lock.
mirvane_lib::steps::RecognizedLines recognize_label_text(state::AppState& state,
                                                         const mv_core::image::Image& picture);

}  // namespace mirvane_lib::win::steps
