/*
 * Keeps and looks up recent captures by joining the shared list helpers to a mutex and a deque.
 * The overloads taking the application state pass its captures_lock and captures on to those
 * taking the two directly. Each call locks for itself, so two calls in a row are not one atomic
 * step.
 */
#include "app/src/capture/recent_captures.h"

#include "app/src/capture/recent_list.h"
#include "app/src/state/app_state.h"

namespace mirvane_lib::capture {

void keep_capture(std::mutex& lock, CaptureList& captures, std::shared_ptr<CaptureRecord> record) {
    keep_newest(lock, captures, std::move(record), kRecentCaptureLimit);
}

void keep_capture(state::AppState& state, std::shared_ptr<CaptureRecord> record) {
    keep_capture(state.captures_lock, state.captures, std::move(record));
}

std::shared_ptr<CaptureRecord> find_capture(std::mutex& lock, const CaptureList& captures,
                                            std::uint64_t id) {
    return find_by_id(lock, captures, id);
}

std::shared_ptr<CaptureRecord> find_capture(state::AppState& state, std::uint64_t id) {
    return find_capture(state.captures_lock, state.captures, id);
}

std::shared_ptr<CaptureRecord> last_capture(std::mutex& lock, const CaptureList& captures) {
    std::lock_guard guard(lock);
    // back() on an empty deque is undefined, hence the test. The handle is copied before the guard
    // lets go.
    return captures.empty() ? nullptr : captures.back();
}

std::shared_ptr<CaptureRecord> last_capture(state::AppState& state) {
    return last_capture(state.captures_lock, state.captures);
}

}  // namespace mirvane_lib::capture
