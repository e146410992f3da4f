#include "app/src/commands/record_lookups.h"

namespace mirvane_lib::commands {

// Pins are windows; without Windows none is ever open.
std::uint64_t open_pins(state::AppState&) { return 0; }

}  // namespace mirvane_lib::commands
