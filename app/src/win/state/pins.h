#pragma once

// The application's one pin thread, kept in AppState.pins from the first
// pin until the program quits.

#include "mv-core/src/base/error.h"
#include "mv-core/src/pin/command.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::win::state {

// Starts the pin thread when none runs (with the menu texts of the current
// language; again after a failed start), then hands it the image. When the
// thread cannot start, the failure is logged ("pin service: {}", target
// mirvane_lib::state) and answered, and nothing is shown.
mv_core::Status<> show_pin(mirvane_lib::state::AppState& state,
                           mv_core::pin::PinCommand::Show show);

// Hands a running pin thread the command; without one nothing happens
// (closing or releasing every pin never starts the thread).
void tell_pins(mirvane_lib::state::AppState& state, mv_core::pin::PinCommand command);

}  // namespace mirvane_lib::win::state
