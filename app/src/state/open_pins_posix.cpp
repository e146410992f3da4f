#include "app/src/state/open_pins.h"

namespace mirvane_lib::state {

// Pins are windows; without Windows none is ever open.
std::uint64_t open_pins(AppState&) { return 0; }

}  // namespace mirvane_lib::state
