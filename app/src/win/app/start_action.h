#pragma once

#include "app/src/app/cli.h"
#include "app/src/win/app/app.h"

namespace mirvane_lib::win::app {

// Does what a start asked for: its capture, without hiding the main
// window, or the main window on its route. Main thread.
void carry_out(const AppHandle& app, const mirvane_lib::app::StartAction& action);

}  // namespace mirvane_lib::win::app
