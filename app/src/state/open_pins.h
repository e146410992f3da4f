#pragma once

#include <cstdint>

namespace mirvane_lib::state {

struct AppState;

// Open pinned-image windows, counted by a running pin thread; else 0.
std::uint64_t open_pins(AppState& state);

}  // namespace mirvane_lib::state
