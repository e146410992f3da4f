#pragma once

#include <cstdint>

#include "app/src/state/app_state.h"

namespace mirvane_lib::settings {

// Deletes the ordinary captures beyond the newest `keep` (favourites and
// collection members are spared), opening the library when it is not open,
// even while history is switched off. Holds the history lock throughout;
// failures are logged by the library's accessor and otherwise dropped.
void prune_history(state::AppState& state, std::uint32_t keep);

}  // namespace mirvane_lib::settings
