#include "app/src/app/threads.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "mv-core/src/log/facade.h"

namespace mirvane_lib::app {

bool start_detached(std::function<void()>& work) {
    // std::thread moves its arguments in before it makes the thread, so the
    // work is held apart and handed back when no thread can be made.
    auto held = std::make_shared<std::function<void()>>(std::move(work));
    try {
        std::thread([held]() noexcept {
            try {
                (*held)();
            } catch (const std::exception& e) {
                mv_core::log::log_error("mirvane_lib::app",
                                        mv_core::log::format_text("thread: {}", e.what()));
            } catch (...) {
                mv_core::log::log_error("mirvane_lib::app", "thread: unknown failure");
            }
        }).detach();
        return true;
    } catch (const std::system_error&) {
        work = std::move(*held);
        return false;
    }
}

void run_on_own_thread(std::function<void()> work, std::string_view what,
                       const ThreadStarter& start) {
    if (start(work)) return;
    mv_core::log::log_warn(
        "mirvane_lib::app",
        mv_core::log::format_text("{}: no thread could be started; handling it here", what));
    work();
}

bool run_all_within(std::vector<std::function<void()>> jobs, std::chrono::milliseconds limit,
                    const ThreadStarter& start) {
    struct Count {
        std::mutex mutex;
        std::condition_variable ended;
        std::size_t running = 0;
    };
    auto count = std::make_shared<Count>();
    count->running = jobs.size();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (auto& job : jobs) {
        std::function<void()> tracked = [count, job = std::move(job)] {
            job();
            std::lock_guard lock(count->mutex);
            --count->running;
            count->ended.notify_all();
        };
        if (!start(tracked)) tracked();
    }
    std::unique_lock lock(count->mutex);
    return count->ended.wait_until(lock, deadline, [&] { return count->running == 0; });
}

bool make_thread(std::function<void()>& body, std::thread& thread) {
    // As in start_detached: the body is held apart, so that it can be
    // handed back when no thread can be made.
    auto held = std::make_shared<std::function<void()>>(std::move(body));
    try {
        thread = std::thread([held]() noexcept { (*held)(); });
        return true;
    } catch (const std::system_error&) {
        body = std::move(*held);
        return false;
    }
}

namespace {

constexpr char kLogTarget[] = "mirvane_lib::app";

void run_guarded(const std::function<void()>& job) noexcept {
    try {
        job();
    } catch (const std::exception& e) {
        mv_core::log::log_error(kLogTarget, mv_core::log::format_text("thread: {}", e.what()));
    } catch (...) {
        mv_core::log::log_error(kLogTarget, "thread: unknown failure");
    }
}

void run_here(const std::function<void()>& job, std::string_view what) {
    mv_core::log::log_warn(
        kLogTarget,
        mv_core::log::format_text("{}: no thread could be started; handling it here", what));
    run_guarded(job);
}

// The queue both kinds of owned threads serve. Shared with the threads, so
// that a thread let go by finish() (below) still finds it.
struct JobQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    bool finishing = false;
    std::vector<std::thread> threads;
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
void finish_all(JobQueue& jobs) noexcept {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(jobs.mutex);
        jobs.finishing = true;
        threads.swap(jobs.threads);
    }
    jobs.wake.notify_all();
    for (std::thread& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else {
            thread.join();
        }
    }
}

}  // namespace

struct OwnedThreads::Jobs : JobQueue {
    std::size_t free = 0;  // threads out of a job: each takes one queued job
};

OwnedThreads::OwnedThreads(std::string what, ThreadMaker make)
    : what_(std::move(what)), make_(make), jobs_(std::make_shared<Jobs>()) {}

void OwnedThreads::run(std::function<void()> job) {
    std::unique_lock lock(jobs_->mutex);
    if (jobs_->finishing) {
        lock.unlock();
        run_guarded(job);
        return;
    }
    jobs_->queue.push_back(std::move(job));
    if (jobs_->free >= jobs_->queue.size()) {
        jobs_->wake.notify_one();
        return;
    }
    std::function<void()> body = [jobs = jobs_] {
        serve(
            *jobs, [&] { --jobs->free; }, [&] { ++jobs->free; });
    };
    std::thread thread;
    if (make_(body, thread)) {
        ++jobs_->free;
        jobs_->threads.push_back(std::move(thread));
        return;
    }
    job = std::move(jobs_->queue.back());
    jobs_->queue.pop_back();
    lock.unlock();
    run_here(job, what_);
}

void OwnedThreads::finish() noexcept { finish_all(*jobs_); }

struct OrderedThread::Jobs : JobQueue {};

OrderedThread::OrderedThread(std::string what, ThreadMaker make)
    : what_(std::move(what)), jobs_(std::make_shared<Jobs>()) {
    std::function<void()> body = [jobs = jobs_] {
        serve(
            *jobs, [] {}, [] {});
    };
    std::thread thread;
    if (make(body, thread)) {
        std::lock_guard lock(jobs_->mutex);
        jobs_->threads.push_back(std::move(thread));
    } else {
        mv_core::log::log_warn(kLogTarget,
                               mv_core::log::format_text("{}: no thread could be started", what_));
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
        lock.unlock();
        run_here(job, what_);
        return;
    }
    jobs_->queue.push_back(std::move(job));
    jobs_->wake.notify_one();
}

void OrderedThread::finish() noexcept { finish_all(*jobs_); }

}  // namespace mirvane_lib::app
