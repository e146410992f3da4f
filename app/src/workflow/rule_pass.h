#pragma once

// The pass over the user's workflow rules after a capture: which rules
// run, in what order, what a failing step does, and what the user is told.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/capture/capture_result.h"
#include "app/src/workflow/workflow_context.h"
#include "mv-core/src/overlay/outcome.h"

namespace mirvane_lib::workflow {

// How the pass reaches the pages. Failures of the events are the caller's
// to drop.
struct PassEvents {
    std::function<bool()> preview_open;
    std::function<void(std::string_view query)> preview_show;
    std::function<void(const capture::CaptureResult& result)> capture_done;
};

// Runs every enabled rule with steps of a fresh settings snapshot whose
// conditions match the capture, in list order. A failed step is logged and
// the next one runs. When a rule ran, the record's notice names the rules
// ("workflow.done:A, B", or "workflow.partial:…" after a failed step), an
// open preview card is refreshed and "capture:done" goes out again.
// Answers the names of the rules that ran.
std::vector<std::string> run_rules(state::AppState& state,
                                   const std::shared_ptr<capture::CaptureRecord>& record,
                                   const mv_core::image::Image& image,
                                   mv_core::overlay::AfterCapture after, const StepEffects& effects,
                                   const PassEvents& events);

}  // namespace mirvane_lib::workflow
