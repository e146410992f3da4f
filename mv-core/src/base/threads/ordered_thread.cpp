/*
 * Posts jobs to a queue that a single thread empties through serve(), which keeps them in order.
 * The constructor makes that thread; if it cannot, the empty thread list tells post() to run jobs
 * itself.
 */
#include "mv-core/src/base/threads/ordered_thread.h"

#include <mutex>

#include "mv-core/src/base/threads/job_queue.h"
#include "mv-core/src/log/facade.h"

namespace mv_core::base::threads {

struct OrderedThread::Jobs : JobQueue {};

OrderedThread::OrderedThread(std::string what, ThreadMaker make)
    : what_(std::move(what)), jobs_(std::make_shared<Jobs>()) {
    // Captures the shared queue, not the owner, so a thread let go by finish_all() still has it.
    std::function<void()> body = [jobs = jobs_] {
        serve(
            *jobs, [] {}, [] {});
    };
    std::jthread thread;
    if (make(body, thread)) {
        std::lock_guard lock(jobs_->mutex);
        jobs_->threads.push_back(std::move(thread));
    } else {
        log::log_warn("mv_core::base::threads",
                      log::format_text("{}: no thread could be started", what_));
    }
}

void OrderedThread::post(std::function<void()> job) {
    std::unique_lock lock(jobs_->mutex);
    if (jobs_->finishing) {
        lock.unlock();
        run_guarded(job);
        return;
    }
    if (jobs_->threads.empty()) {
        // Unlocked first, as the job may itself post.
        lock.unlock();
        run_here(job, what_);
        return;
    }
    jobs_->queue.push_back(std::move(job));
    jobs_->wake.notify_one();
}

void OrderedThread::finish() noexcept { finish_all(*jobs_); }

}  // namespace mv_core::base::threads
