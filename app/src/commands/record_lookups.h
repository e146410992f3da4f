#pragma once

// What the commands and the image routes read of records that other parts
// of the program own: recent captures and GIFs, the step session, the
// history library's accessor and the pin thread. Each is
// defined beside the record it reads; state_services only calls them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/src/commands/services.h"
#include "mv-core/src/json/tree.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::commands {

// Recent captures (find_capture / last_capture): a copy of the PNG bytes
// taken after the list lock is let go; the saved path under the record's
// own lock; the newest capture's result and timings.
std::optional<std::string> capture_png(state::AppState& state, std::uint64_t id);
SavedPathLookup capture_saved_path(state::AppState& state, std::uint64_t id);
std::optional<mv_core::json::OrderedTree> last_capture_result(state::AppState& state);
std::optional<CaptureSummary> last_capture_summary(state::AppState& state);

// Recent GIF recordings (find_gif / gif_result).
std::optional<std::string> gif_bytes(state::AppState& state, std::uint64_t id);
std::optional<mv_core::json::OrderedTree> gif_result(state::AppState& state, std::uint64_t id);

// The screenshot of the step with this uid in the current step session.
std::optional<std::string> step_png(state::AppState& state, std::uint64_t uid);

// The history accessor's lookup: the row's thumbnail ("thumb.png") or image
// file; none when the library cannot be opened or has no such row.
std::optional<std::filesystem::path> history_file(state::AppState& state, std::int64_t id,
                                                  std::string_view name);

// Open pinned-image windows, counted by a running pin thread; else 0.
std::uint64_t open_pins(state::AppState& state);

}  // namespace mirvane_lib::commands
