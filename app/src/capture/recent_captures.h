#pragma once

// Look-ups in the recent-capture list (AppState.captures: oldest first, at
// most eight). The list's lock is held only for the walk; the handle keeps a
// record alive after it has left the list.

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

// The record with that id, searched from the newest; null when none has it.
std::shared_ptr<CaptureRecord> find_capture(std::mutex& lock, const CaptureList& captures,
                                            std::uint64_t id);
std::shared_ptr<CaptureRecord> find_capture(state::AppState& state, std::uint64_t id);

// The newest record; null while there is none.
std::shared_ptr<CaptureRecord> last_capture(std::mutex& lock, const CaptureList& captures);
std::shared_ptr<CaptureRecord> last_capture(state::AppState& state);

}  // namespace mirvane_lib::capture
