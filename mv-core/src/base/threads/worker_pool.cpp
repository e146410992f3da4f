#include "mv-core/src/base/threads/worker_pool.h"

#include <algorithm>
#include <system_error>

namespace mv_core::base::threads {

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // threads_ is joined as it is destroyed, before the members it uses.
}

void WorkerPool::run(unsigned helpers, const std::function<void()>& participant) {
    helpers = std::min(helpers, capacity_);
    Job job;
    job.participant = &participant;
    bool queued = false;
    if (helpers > 0) {
        std::lock_guard lock(mutex_);
        start_threads(helpers);
        job.wanted = std::min<unsigned>(helpers, unsigned(threads_.size()));
        queued = job.wanted > 0;
        if (queued) queue_.push_back(&job);
    }
    if (queued) wake_.notify_all();
    participant();

    std::unique_lock lock(mutex_);
    // Helpers that have not joined by now would find nothing left to do.
    if (job.wanted > 0) std::erase(queue_, &job);
    job.done.wait(lock, [&] { return job.active == 0; });
}

void WorkerPool::start_threads(unsigned count) {
    while (threads_.size() < count) {
        try {
            threads_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            return;  // fewer helpers: the caller does their share
        }
    }
}

void WorkerPool::serve() noexcept {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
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

}  // namespace mv_core::base::threads
