/*
 * Queues each job and makes a thread only when the idle ones cannot cover the queue. The count of
 * free threads decides this; run() and serve()'s callbacks change it under the queue's mutex.
 */
#include "mv-core/src/base/threads/owned_threads.h"

#include <mutex>

#include "mv-core/src/base/threads/job_queue.h"

namespace mv_core::base::threads {

struct OwnedThreads::Jobs : JobQueue {
    std::size_t free = 0;  // threads out of a job: each takes one queued job
};

OwnedThreads::OwnedThreads(std::string what, ThreadMaker make)
    : what_(std::move(what)), make_(make), jobs_(std::make_shared<Jobs>()) {}

void OwnedThreads::run(std::function<void()> job, WithoutThread without) {
    std::unique_lock lock(jobs_->mutex);
    if (jobs_->finishing) {
        lock.unlock();
        if (without == WithoutThread::Drop) return drop(what_);
        run_guarded(job);
        return;
    }
    jobs_->queue.push_back(std::move(job));
    // The new job is already counted: with 2 queued and 1 free, the free thread is owed to the
    // earlier job, so another is made.
    if (jobs_->free >= jobs_->queue.size()) {
        jobs_->wake.notify_one();
        return;
    }
    std::function<void()> body = [jobs = jobs_] {
        serve(
            *jobs, [&] { --jobs->free; }, [&] { ++jobs->free; });
    };
    std::jthread thread;
    if (make_(body, thread)) {
        ++jobs_->free;
        jobs_->threads.push_back(std::move(thread));
        return;
    }
    // The lock was held throughout, so the back is still this job.
    job = std::move(jobs_->queue.back());
    jobs_->queue.pop_back();
    lock.unlock();
    if (without == WithoutThread::Drop) return drop(what_);
    run_here(job, what_);
}

void OwnedThreads::finish() noexcept { finish_all(*jobs_); }

}  // namespace mv_core::base::threads
