#pragma once

#include "app/src/win/app/app.h"

namespace mirvane_lib::win::steps {

// Stops the step recorder when it records, else starts a new session. A
// failure is logged, never reported; returns at once.
void toggle_recording(const app::AppHandle& app);

}  // namespace mirvane_lib::win::steps
