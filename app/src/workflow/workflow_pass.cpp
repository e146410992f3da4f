#include "app/src/workflow/workflow_pass.h"

#include <exception>

#include "mv-core/src/log/facade.h"

namespace mirvane_lib::workflow {

void run_workflow_pass(state::AppState& state,
                       const std::shared_ptr<capture::CaptureRecord>& record,
                       const mv_core::image::Image& image, mv_core::overlay::AfterCapture after,
                       const StepEffects& effects, const PassEvents& events) {
    // The capture is complete whatever the rules do: nothing of theirs may
    // reach the pipeline.
    try {
        (void)run_rules(state, record, image, after, effects, events);
    } catch (const std::exception& error) {
        mv_core::log::log_error(kLogTarget,
                                mv_core::log::format_text("workflow: {}", error.what()));
    }
}

}  // namespace mirvane_lib::workflow
