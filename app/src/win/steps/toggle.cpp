#include "app/src/win/steps/toggle.h"

#include "mv-core/src/log/facade.h"

namespace mirvane_lib::steps {

// The step recorder is not part of the program yet.
void toggle_recording(const app::AppHandle&) {
    mv_core::logging::log_warn("mirvane_lib::steps", "steps: the step recorder is not available");
}

}  // namespace mirvane_lib::steps
