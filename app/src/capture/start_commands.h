#pragma once

// The pages' capture and capture_reveal: start a capture in a mode, and show
// a recent capture's saved file in Explorer.

#include "app/src/commands/services.h"

namespace mirvane_lib::capture {

// Reads the services' start_capture, capture_saved_path and
// reveal_in_explorer as they are now.
void add_start_commands(commands::Services& services);

}  // namespace mirvane_lib::capture
