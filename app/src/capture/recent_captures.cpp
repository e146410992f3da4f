#include "app/src/capture/recent_captures.h"

#include <algorithm>

#include "app/src/state/app_state.h"

namespace mirvane_lib::capture {

std::shared_ptr<CaptureRecord> find_capture(std::mutex& lock, const CaptureList& captures,
                                            std::uint64_t id) {
    std::lock_guard guard(lock);
    const auto found = std::find_if(captures.rbegin(), captures.rend(),
                                    [id](const auto& record) { return record->id == id; });
    return found == captures.rend() ? nullptr : *found;
}

std::shared_ptr<CaptureRecord> find_capture(state::AppState& state, std::uint64_t id) {
    return find_capture(state.captures_lock, state.captures, id);
}

std::shared_ptr<CaptureRecord> last_capture(std::mutex& lock, const CaptureList& captures) {
    std::lock_guard guard(lock);
    return captures.empty() ? nullptr : captures.back();
}

std::shared_ptr<CaptureRecord> last_capture(state::AppState& state) {
    return last_capture(state.captures_lock, state.captures);
}

}  // namespace mirvane_lib::capture
