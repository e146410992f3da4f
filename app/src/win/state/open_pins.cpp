/*
 * Counts the open pins under pins_lock, answering 0 while there is no pin service.
 */
#include "app/src/state/open_pins.h"

#include <mutex>

#include "app/src/state/app_state.h"
#include "mv-core/src/win/pin/service.h"

namespace mirvane_lib::state {

std::uint64_t open_pins(AppState& state) {
    std::lock_guard lock(state.pins_lock);
    return state.pins ? state.pins->open_count() : 0;
}

}  // namespace mirvane_lib::state
