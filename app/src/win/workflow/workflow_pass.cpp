#include "app/src/win/workflow/workflow_pass.h"

#include <exception>

#include "app/src/win/workflow/step_effects.h"

namespace mirvane_lib::workflow {

void run_workflow_pass(const app::AppHandle& app,
                       const std::shared_ptr<capture::CaptureRecord>& record,
                       const mv_core::image::Image& image, mv_core::overlay::AfterCapture after) {
    // The capture is complete whatever the rules do: nothing of theirs may
    // reach the pipeline.
    try {
        const StepEffects effects = win::workflow::windows_step_effects(app->state());
        (void)run_rules(app->state(), record, image, after, effects,
                        win::workflow::app_pass_events(app));
    } catch (const std::exception& error) {
        mv_core::logging::log_error(kLogTarget,
                                    mv_core::logging::format_text("workflow: {}", error.what()));
    }
}

}  // namespace mirvane_lib::workflow
