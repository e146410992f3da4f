/*
 * Starts a thread per job and counts the jobs down under a mutex until none runs or a steady-clock
 * deadline passes. The result of that one wait decides whether the threads are joined or
 * abandoned.
 */
#include "mv-core/src/base/threads/run_within.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "mv-core/src/base/threads/job_queue.h"

namespace mv_core::base::threads {

bool run_all_within(std::vector<std::function<void()>> jobs, std::chrono::milliseconds limit,
                    ThreadMaker make) {
    struct Count {
        std::mutex mutex;
        std::condition_variable ended;
        std::size_t running = 0;
    };
    // Shared with each job's wrapper, so an abandoned thread can still count down after this
    // function has returned.
    auto count = std::make_shared<Count>();
    count->running = jobs.size();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<std::jthread> threads;
    threads.reserve(jobs.size());
    for (auto& job : jobs) {
        std::function<void()> tracked = [count, job = std::move(job)] {
            run_guarded(job);
            std::lock_guard lock(count->mutex);
            --count->running;
            count->ended.notify_all();
        };
        std::jthread thread;
        if (make(tracked, thread)) {
            threads.push_back(std::move(thread));
        } else {
            // Comes before the wait, so its time is taken from the same limit, yet the limit
            // cannot cut it short.
            tracked();
        }
    }
    bool all_ended = false;
    {
        std::unique_lock lock(count->mutex);
        all_ended = count->ended.wait_until(lock, deadline, [&] { return count->running == 0; });
    }
    for (std::jthread& thread : threads) {
        if (all_ended) {
            thread.join();  // past its job: it ends at once
        } else {
            abandon_thread(thread);
        }
    }
    return all_ended;
}

}  // namespace mv_core::base::threads
