#pragma once

// The pages' diagnostics: the report's text.

#include "app/src/commands/services.h"

namespace mirvane_lib::diagnostics {

// Reads the services as they are now, so register it once they are filled.
void add_diagnostics_command(commands::Services& services);

}  // namespace mirvane_lib::diagnostics
