#pragma once

#include "app/src/commands/dispatcher.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::win::commands {

// The page host's command, thread and image handlers over the application
// state and Windows. `bodies` are the commands built outside the dispatcher
// (settings, capture, history, text, GIF and step commands), by name.
mirvane_lib::commands::HostHandlers make_host_handlers(
    state::AppState& state,
    std::map<std::string, mirvane_lib::commands::CommandBody, std::less<>> bodies = {});

}  // namespace mirvane_lib::win::commands
