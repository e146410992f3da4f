#pragma once

// What the commands and the image routes read of the recent GIF
// recordings.

#include <cstdint>
#include <optional>
#include <string>

#include "mv-core/src/json/tree.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::gif {

// A copy of the finished GIF's bytes; none while it is not encoded.
std::optional<std::string> gif_bytes(state::AppState& state, std::uint64_t id);
// The recording's JSON view.
std::optional<mv_core::json::OrderedTree> gif_result(state::AppState& state, std::uint64_t id);

}  // namespace mirvane_lib::gif
