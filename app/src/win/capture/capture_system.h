#pragma once

// The capture and editor commands' hooks on the running program.

#include <memory>

#include "app/src/capture/capture_system.h"

namespace mirvane_lib::state {
struct AppState;
}
namespace mirvane_lib::win::app {
class App;
}

namespace mirvane_lib::win::capture {

// The parts that need only the shared state and Windows: the clipboard, the
// pin thread, the cursor, the monitors, the clock and the files. `state`
// outlives the hooks.
mirvane_lib::capture::CaptureSystem state_capture_system(state::AppState& state);

// All of it, with the windows, the delayed capture and the save dialog's
// grants of `app`. Held weakly: the host that keeps the commands belongs to
// the app; a hook called after the app is gone does nothing.
mirvane_lib::capture::CaptureSystem app_capture_system(const std::shared_ptr<app::App>& app);

}  // namespace mirvane_lib::win::capture
