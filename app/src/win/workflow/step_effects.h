#pragma once

// The workflow steps' effects in the running program, and the pass's
// events through the page host and the shell.

#include "app/src/win/app/app.h"
#include "app/src/workflow/rule_pass.h"
#include "app/src/workflow/workflow_context.h"

namespace mirvane_lib::win::workflow {

// The Windows clipboard and the pin thread (started on demand), beside the
// portable effects. Any thread.
mirvane_lib::workflow::StepEffects windows_step_effects(mirvane_lib::state::AppState& state);

// "preview:show" and "capture:done" to the pages of `app`, and whether its
// preview window exists; without a shell or page host they go nowhere. The
// events hold no reference on `app`, so the app may keep them.
mirvane_lib::workflow::PassEvents app_pass_events(const app::AppHandle& app);

}  // namespace mirvane_lib::win::workflow
