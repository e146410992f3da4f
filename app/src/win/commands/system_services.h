#pragma once

#include "app/src/commands/services.h"

namespace mirvane_lib::win::commands {

// Fills the Windows facts and actions of `services`: monitors, the virtual
// screen, the Print Screen key setting, launch at startup, the Windows
// version, the local time, the shell and Explorer (started by its full path
// from the Windows folder, never by bare name).
void add_system_services(mirvane_lib::commands::Services& services);

}  // namespace mirvane_lib::win::commands
