/*
 * A mutex guards one queue and two flags: closing the sender lets the receiver drain what is left,
 * closing the receiver empties the queue and refuses more.
 */
#include "mv-core/src/win/steps/jobs.h"

namespace mv_core::win::steps {

void JobChannel::send(StepJob job) {
    {
        std::lock_guard lock(mutex_);
        if (receiver_closed_) return;
        queue_.push_back(std::move(job));
    }
    ready_.notify_one();
}

void JobChannel::close_sender() {
    {
        std::lock_guard lock(mutex_);
        sender_closed_ = true;
    }
    ready_.notify_all();
}

void JobChannel::close_receiver() {
    std::lock_guard lock(mutex_);
    receiver_closed_ = true;
    queue_.clear();
}

std::optional<StepJob> JobChannel::receive() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !queue_.empty() || sender_closed_; });
    // The wait ended with nothing queued, so the sender has closed and no job can follow.
    if (queue_.empty()) return std::nullopt;
    StepJob job = std::move(queue_.front());
    queue_.pop_front();
    return job;
}

}  // namespace mv_core::win::steps
