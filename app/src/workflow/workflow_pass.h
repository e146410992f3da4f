#pragma once

// The last step after a capture: the user's workflow rules whose
// conditions match run their steps on it.

#include <memory>

#include "app/src/workflow/rule_pass.h"
#include "app/src/workflow/workflow_context.h"
#include "mv-core/src/overlay/outcome.h"

namespace mv_core::image {
class Image;
}
namespace mirvane_lib::capture {
struct CaptureRecord;
}

namespace mirvane_lib::workflow {

// Runs on the capture's own thread, after the capture was kept, saved,
// copied, added to the history, announced and shown. The effects and the
// events are the program's, assembled once.
void run_workflow_pass(state::AppState& state,
                       const std::shared_ptr<capture::CaptureRecord>& record,
                       const mv_core::image::Image& image, mv_core::overlay::AfterCapture after,
                       const StepEffects& effects, const PassEvents& events);

}  // namespace mirvane_lib::workflow
