#pragma once

#include "app/src/commands/services.h"
#include "app/src/gif/gif_commands.h"
#include "app/src/shell/path_grants.h"

namespace mirvane_lib::win::gif {

// The GIF commands' reach into Windows: paths the save dialog granted, the
// clipboard as a file list (CF_HDROP), Explorer through `services`, and the
// replacing writer. `grants` must outlive the result.
mirvane_lib::gif::GifCommandSystem gif_system(mirvane_lib::shell::PathGrants& grants,
                                              const mirvane_lib::commands::Services& services);

}  // namespace mirvane_lib::win::gif
