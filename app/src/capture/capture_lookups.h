#pragma once

// What the commands and the image routes read of the recent captures, each
// taken under the record's own lock after the list's lock is let go.

#include <cstdint>
#include <optional>
#include <string>

#include "app/src/commands/services.h"
#include "mv-core/src/json/tree.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::capture {

// A copy of the capture's PNG bytes.
std::optional<std::string> capture_png(state::AppState& state, std::uint64_t id);
commands::SavedPathLookup capture_saved_path(state::AppState& state, std::uint64_t id);
// The newest capture's result and timings.
std::optional<mv_core::json::OrderedTree> last_capture_result(state::AppState& state);
std::optional<commands::CaptureSummary> last_capture_summary(state::AppState& state);

}  // namespace mirvane_lib::capture
