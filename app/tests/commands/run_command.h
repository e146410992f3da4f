#pragma once

#include <optional>

#include "app/src/commands/registry.h"
#include "app/src/commands/services.h"
#include "app/src/shell/host/host.h"

namespace mirvane_lib::commands::test {

// Runs a page's call as the page host does, on the calling thread: the
// route found once by its name, then its body. Nothing for a name that is
// no command.
inline std::optional<shell::host::CommandAnswer> run_command(const Services& services,
                                                             const shell::host::CommandCall& call) {
    const shell::host::CommandRoute* route = find_command(services.commands, call.name);
    if (route == nullptr) return std::nullopt;
    return route->body(call);
}

}  // namespace mirvane_lib::commands::test
