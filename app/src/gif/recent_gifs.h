#pragma once

// The recent-GIF list (AppState.gifs: oldest first, at most five), its
// append and its look-up. The list's lock is held only for those, never
// together with a record's.

#include <cstddef>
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

inline constexpr std::size_t kRecentGifLimit = 5;

// Appends the finished record as the newest and lets the oldest go while
// more than five remain.
void keep_gif(std::mutex& lock, GifList& gifs, std::shared_ptr<GifRecord> record);
void keep_gif(state::AppState& state, std::shared_ptr<GifRecord> record);

// The record with that id, searched from the newest; null when none has it.
std::shared_ptr<GifRecord> find_gif(std::mutex& lock, const GifList& gifs, std::uint64_t id);
std::shared_ptr<GifRecord> find_gif(state::AppState& state, std::uint64_t id);

}  // namespace mirvane_lib::gif
