#pragma once

// The pages' steps commands: start, stop, discard and read the session,
// move, delete and edit its steps, and export the guide.

#include <memory>

#include "app/src/commands/services.h"
#include "app/src/steps/recording.h"

namespace mirvane_lib::steps {

// Adds the nine bodies to the services.
void add_steps_commands(commands::Services& services, std::shared_ptr<const StepsContext> context);

}  // namespace mirvane_lib::steps
