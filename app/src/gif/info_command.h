#pragma once

// The pages' gif_info: the JSON view of a recent GIF recording, or null.

#include "app/src/commands/services.h"

namespace mirvane_lib::gif {

// Reads the services' gif_result as it is now.
void add_info_command(commands::Services& services);

}  // namespace mirvane_lib::gif
