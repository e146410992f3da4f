#pragma once

// The pages' get_bootstrap: the start-up payload.

#include "app/src/commands/services.h"

namespace mirvane_lib::bootstrap {

// Reads the services as they are now, so register it once they are filled.
void add_bootstrap_command(commands::Services& services);

}  // namespace mirvane_lib::bootstrap
