/*
 * Counts the open pins under pins_lock, which covers the null check too; without a service the
 * count is 0.
 */
#include <mutex>

#include "app/src/commands/record_lookups.h"
#include "app/src/state/app_state.h"
#include "mv-core/src/win/pin/service.h"

namespace mirvane_lib::commands {

std::uint64_t open_pins(state::AppState& state) {
    std::lock_guard lock(state.pins_lock);
    return state.pins ? state.pins->open_count() : 0;
}

}  // namespace mirvane_lib::commands
