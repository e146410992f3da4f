/*
 * Toggles step recording through a context built for the call, ignoring a null or stateless app.
 */
#include "app/src/win/steps/toggle.h"

#include "app/src/win/steps/context.h"

namespace mirvane_lib::win::steps {

void toggle_recording(const app::AppHandle& app) {
    if (!app || !app->has_state()) return;
    mirvane_lib::steps::toggle_recording(*steps_context(app));
}

}  // namespace mirvane_lib::win::steps
