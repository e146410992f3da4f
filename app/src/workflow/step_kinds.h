#pragma once

// The step kinds that need more than a few lines, each in a file of its own.

#include "app/src/workflow/workflow_context.h"
#include "mv-core/src/config/workflow.h"

namespace mirvane_lib::workflow {

StepResult run_tag(WorkflowContext& context, const mv_core::config::Step::Tag& step);
StepResult run_favorite(WorkflowContext& context);
StepResult run_collection(WorkflowContext& context, const mv_core::config::Step::Collection& step);
StepResult run_save(WorkflowContext& context, const mv_core::config::Step::Save& step);
StepResult run_pin(WorkflowContext& context);

}  // namespace mirvane_lib::workflow
