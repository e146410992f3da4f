#pragma once

#include "app/src/commands/services.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::app {

// The shared state's part of the services: the fixed folders, the settings
// (read through a snapshot, changed under the write lock), the hot-key
// reports, the locale, and the recent records through the look-ups beside
// each record. Each member takes one lock and lets it go before it
// returns. `state` outlives the services (it lives until the process ends).
commands::Services state_services(state::AppState& state);

}  // namespace mirvane_lib::app
