#pragma once

// Requests for one owner thread, queued from any thread, and the wake-up
// that tells the owner to take them: one wake-up per batch, merged by an
// atomic flag. How the owner is woken (a thread message, a message to a
// window) is the owner's choice; the queue only calls it.

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace mv_core::win::threads {

// Contract: push() from any thread; take() and clear_wake() by the owner
// (or, once closed, by whoever ends it). The wake-up is posted under the
// queue's lock, so it must only post, never run the owner's code.
template <typename Request>
class WakeQueue {
public:
    // Posts one wake-up to the owner; false when the post failed.
    using Wake = std::function<bool()>;

    WakeQueue() = default;
    WakeQueue(const WakeQueue&) = delete;
    WakeQueue& operator=(const WakeQueue&) = delete;

    // From now on a push wakes the owner. Until then requests only wait.
    void connect(Wake wake) {
        std::lock_guard lock(mutex_);
        wake_ = std::move(wake);
    }

    // Queues the request, moving from it, and wakes the owner unless a
    // wake-up is on its way already. False once closed: the request is left
    // as it was, for the caller to refuse.
    bool push(Request&& request) {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        queue_.push_back(std::move(request));
        if (wake_ && !wake_pending_.exchange(true) && !wake_()) {
            wake_pending_.store(false);  // the next request tries again
        }
        return true;
    }

    // Everything queued, oldest first. The wake-up flag is cleared first, so
    // a push that follows wakes the owner again.
    std::deque<Request> take() {
        clear_wake();
        std::deque<Request> batch;
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
        return batch;
    }

    // For an owner that is woken but not ready to take the queue yet.
    void clear_wake() noexcept { wake_pending_.store(false); }

    // Refuses every later push and forgets the wake-up; true for the call
    // that closed it. What is queued stays for take().
    bool close() {
        std::lock_guard lock(mutex_);
        wake_ = nullptr;
        return !std::exchange(closed_, true);
    }

    bool closed() const noexcept {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    // True from a push until the next take(): a wake-up is on its way or was
    // swallowed by a modal loop.
    bool wake_pending() const noexcept { return wake_pending_.load(); }

private:
    mutable std::mutex mutex_;
    std::deque<Request> queue_;  // guarded by mutex_
    Wake wake_;                  // guarded by mutex_
    bool closed_ = false;        // guarded by mutex_
    std::atomic<bool> wake_pending_{false};
};

}  // namespace mv_core::win::threads
