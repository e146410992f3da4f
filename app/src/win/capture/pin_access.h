#pragma once

// The application's pin thread as the commands reach it: started on the
// first pin and kept in AppState.pins until the program quits.

#include "app/src/capture/capture_system.h"
#include "mv-core/src/base/error.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::win::capture {

// Starts the pin thread when none runs (with the menu texts of the current
// language), then hands it the image. When the thread cannot start, the
// failure is logged ("pin service: {}", target mirvane_lib::state) and
// answered; nothing is shown then.
mv_core::Status<> show_pin(state::AppState& state, mirvane_lib::capture::PinImage image);

// Tells a running pin thread to close or release every pin; without one,
// nothing happens (these never start the thread).
void tell_pins(state::AppState& state, mirvane_lib::capture::PinsAction action);

}  // namespace mirvane_lib::win::capture
