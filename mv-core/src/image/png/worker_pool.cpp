#include "mv-core/src/image/png/worker_pool.h"

#include <algorithm>
#include <system_error>

namespace mv_core::image::png {

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return pool;
}

void WorkerPool::run(unsigned helpers, const std::function<void()>& participant) {
    helpers = std::min(helpers, capacity_);
    Job job;
    job.participant = &participant;
    if (helpers > 0) {
        std::lock_guard lock(mutex_);
        start_threads(helpers);
        job.wanted = std::min<unsigned>(helpers, unsigned(threads_.size()));
        if (job.wanted > 0) queue_.push_back(&job);
    }
    if (job.wanted > 0) wake_.notify_all();
    participant();

    std::unique_lock lock(mutex_);
    // Helpers that have not joined by now would find nothing left to do.
    if (job.wanted > 0) std::erase(queue_, &job);
    job.done.wait(lock, [&] { return job.active == 0; });
}

void WorkerPool::start_threads(unsigned count) {
    while (threads_.size() < count) {
        try {
            threads_.emplace_back([this](std::stop_token stop) { serve(stop); });
        } catch (const std::system_error&) {
            return;  // fewer helpers: the caller does their share
        }
    }
}

void WorkerPool::serve(const std::stop_token& stop) noexcept {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!wake_.wait(lock, stop, [&] { return !queue_.empty(); })) return;
        Job* job = queue_.front();
        if (--job->wanted == 0) queue_.pop_front();
        ++job->active;
        lock.unlock();
        (*job->participant)();
        lock.lock();
        // Under the lock: the caller may destroy the job as soon as it sees 0.
        if (--job->active == 0) job->done.notify_all();
    }
}

}  // namespace mv_core::image::png
