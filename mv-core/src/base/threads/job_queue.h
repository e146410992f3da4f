#pragma once

// The queue OwnedThreads and OrderedThread serve, kept apart from both.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace mv_core::base::threads {

// Runs the job; what it throws is logged, not passed on.
void run_guarded(const std::function<void()>& job) noexcept;
// Runs the job on the calling thread, logged under `what` as having found
// no thread of its own.
void run_here(const std::function<void()>& job, std::string_view what);
// Logs under `what` that a job found no thread and was dropped.
void drop(std::string_view what);

// Shared with the threads, so that a thread let go by finish_all() (below)
// still finds it.
struct JobQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    bool finishing = false;
    std::vector<std::jthread> threads;
};

// A thread's loop: the queued jobs one at a time, until finishing finds
// the queue empty. `taken` and `ended` see each job under the lock.
template <typename Taken, typename Ended>
void serve(JobQueue& jobs, Taken taken, Ended ended) noexcept {
    std::unique_lock lock(jobs.mutex);
    for (;;) {
        jobs.wake.wait(lock, [&] { return jobs.finishing || !jobs.queue.empty(); });
        if (jobs.queue.empty()) return;
        std::function<void()> job = std::move(jobs.queue.front());
        jobs.queue.pop_front();
        taken();
        lock.unlock();
        run_guarded(job);
        job = nullptr;  // its captures go before the lock is taken again
        lock.lock();
        ended();
    }
}

// Lets the threads end their queued jobs and joins them. A job may end the
// life of its threads' owner, finishing on one of them: that thread cannot
// wait for itself, so it is let go and ends with its loop.
void finish_all(JobQueue& jobs) noexcept;

}  // namespace mv_core::base::threads
