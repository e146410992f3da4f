/*
 * Fills one Services record in layers, from the state, from Windows and with the caller's command
 * bodies, then moves it into the shared make_host_handlers.
 */
#include "app/src/win/commands/host_handlers.h"

#include "app/src/commands/state_services.h"
#include "app/src/win/commands/system_services.h"

namespace mirvane_lib::win::commands {

mirvane_lib::commands::HostHandlers make_host_handlers(
    state::AppState& state,
    std::map<std::string, mirvane_lib::commands::CommandBody, std::less<>> bodies) {
    mirvane_lib::commands::Services services = mirvane_lib::commands::state_services(state);
    // Follows state_services, so a hook set by both keeps the Windows one.
    add_system_services(services);
    services.bodies = std::move(bodies);
    return mirvane_lib::commands::make_host_handlers(std::move(services));
}

}  // namespace mirvane_lib::win::commands
