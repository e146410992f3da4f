// The pin step: the current image in a pin window where the capture was.
#include <mutex>
#include <shared_mutex>

#include "app/src/state/app_state.h"
#include "app/src/workflow/step_kinds.h"

namespace mirvane_lib::workflow {

StepResult run_pin(WorkflowContext& context) {
    const mv_core::image::Image& current = context.current_image();
    PinRequest request;
    request.pixels.assign(current.pixels().begin(), current.pixels().end());
    request.width = current.width();
    request.height = current.height();
    request.x = context.record->rect.x;
    request.y = context.record->rect.y;
    // Nothing was pinned when the pin thread could not start: the rule's
    // notice must not say otherwise.
    if (!context.effects.pin(std::move(request))) return std::string("error.unknown");

    std::unique_lock lock(context.state.config_lock);
    if (!context.state.config.state.onboarding.pinned) {
        context.state.config.state.onboarding.pinned = true;
        (void)mv_core::config::Config::save(context.state.config_path, context.state.config);
    }
    return {};
}

}  // namespace mirvane_lib::workflow
