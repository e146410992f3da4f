/*
 * Runs jobs behind a catch-all, logs those no thread takes, and shuts a queue down by flag,
 * wake-up and join. JobQueue's mutex guards the flag and the list of threads.
 */
#include "mv-core/src/base/threads/job_queue.h"

#include <exception>

#include "mv-core/src/base/threads/thread_handle.h"
#include "mv-core/src/log/facade.h"

namespace mv_core::base::threads {
namespace {

constexpr char kLogTarget[] = "mv_core::base::threads";

}  // namespace

void run_guarded(const std::function<void()>& job) noexcept {
    try {
        job();
    } catch (const std::exception& e) {
        log::log_error(kLogTarget, log::format_text("thread: {}", e.what()));
    } catch (...) {
        log::log_error(kLogTarget, "thread: unknown failure");
    }
}

void run_here(const std::function<void()>& job, std::string_view what) {
    log::log_warn(kLogTarget,
                  log::format_text("{}: no thread could be started; handling it here", what));
    run_guarded(job);
}

void drop(std::string_view what) {
    log::log_warn(kLogTarget, log::format_text("{}: no thread for it; dropped", what));
}

void finish_all(JobQueue& jobs) noexcept {
    std::vector<std::jthread> threads;
    {
        std::lock_guard lock(jobs.mutex);
        jobs.finishing = true;
        // Taken out under the lock but joined after it, since a waiting thread needs the mutex to
        // leave serve(). A second call finds the list empty and joins nothing.
        threads.swap(jobs.threads);
    }
    jobs.wake.notify_all();
    for (std::jthread& thread : threads) finish_thread(thread);
}

}  // namespace mv_core::base::threads
