#pragma once

#include "app/src/workflow/workflow_context.h"
#include "mv-core/src/config/workflow.h"

namespace mirvane_lib::workflow {

// Runs one step of a rule on the context's capture. A failed step leaves
// the context as it was, except for a recognition it obtained; history
// changes made before a failure are not undone. The capture's own PNG,
// saved file and history image are never changed.
StepResult run_step(WorkflowContext& context, const mv_core::config::Step& step);

}  // namespace mirvane_lib::workflow
