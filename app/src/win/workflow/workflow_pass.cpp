#include "app/src/win/workflow/workflow_pass.h"

namespace mirvane_lib::workflow {

// Workflow rules are not run yet.
void run_workflow_pass(const app::AppHandle&, const std::shared_ptr<capture::CaptureRecord>&,
                       const mv_core::image::Image&, mv_core::overlay::AfterCapture) {}

}  // namespace mirvane_lib::workflow
