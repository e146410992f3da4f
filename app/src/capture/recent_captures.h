#pragma once

// The recent-capture list (AppState.captures: oldest first, at most
// eight), its append and its look-ups. The list's lock is held only for
// those; a handle that was handed out keeps its record alive after it has
// left the list.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "app/src/capture/capture_record.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::capture {

using CaptureList = std::deque<std::shared_ptr<CaptureRecord>>;

inline constexpr std::size_t kRecentCaptureLimit = 8;

// Appends the record as the newest and lets the oldest go while more than
// eight remain. A command still holding a dropped record finishes with it.
void keep_capture(std::mutex& lock, CaptureList& captures, std::shared_ptr<CaptureRecord> record);
void keep_capture(state::AppState& state, std::shared_ptr<CaptureRecord> record);

// The record with that id, searched from the newest; null when none has it.
std::shared_ptr<CaptureRecord> find_capture(std::mutex& lock, const CaptureList& captures,
                                            std::uint64_t id);
std::shared_ptr<CaptureRecord> find_capture(state::AppState& state, std::uint64_t id);

// The newest record; null while there is none.
std::shared_ptr<CaptureRecord> last_capture(std::mutex& lock, const CaptureList& captures);
std::shared_ptr<CaptureRecord> last_capture(state::AppState& state);

}  // namespace mirvane_lib::capture
