#pragma once

// Look-ups in the recent-GIF list (AppState.gifs: oldest first, at most
// five). The list's lock is held only for the walk, never with a record's.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "app/src/capture/capture_record.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::gif {

using mirvane_lib::capture::GifRecord;
using GifList = std::deque<std::shared_ptr<GifRecord>>;

// The record with that id, searched from the newest; null when none has it.
std::shared_ptr<GifRecord> find_gif(std::mutex& lock, const GifList& gifs, std::uint64_t id);
std::shared_ptr<GifRecord> find_gif(state::AppState& state, std::uint64_t id);

}  // namespace mirvane_lib::gif
