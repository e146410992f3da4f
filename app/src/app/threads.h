#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace mirvane_lib::app {

// Starts `work` on a new detached thread with the default stack. False when
// no thread can be made; `work` is then left to the caller.
using ThreadStarter = std::function<bool(std::function<void()>& work)>;
bool start_detached(std::function<void()>& work);

// Runs `work` on a thread of its own, so the caller is free at once. When
// no thread can be made the work is not dropped: it is logged under `what`
// and runs on the calling thread instead.
void run_on_own_thread(std::function<void()> work, std::string_view what,
                       const ThreadStarter& start = start_detached);

// Runs every job at once, each on a thread of its own, and waits until all
// have ended or `limit` has passed. True when all ended in time; a job still
// running is left running. A job whose thread cannot be made runs here.
bool run_all_within(std::vector<std::function<void()>> jobs, std::chrono::milliseconds limit,
                    const ThreadStarter& start = start_detached);

// Makes a thread running `body`. False when no thread can be made; `body`
// is then left to the caller.
using ThreadMaker = bool (*)(std::function<void()>& body, std::thread& thread);
bool make_thread(std::function<void()>& body, std::thread& thread);

// Runs each job at once on a thread it owns: an idle one when one waits,
// else a new one, so that no job waits for another. Threads stay for later
// jobs until finish(), which lets every job end and joins them all. A job
// that gets no thread runs on the caller's (logged under `what`) rather
// than being lost, as does a job given after finish(). Any thread may run
// jobs; the owner finishes.
class OwnedThreads {
public:
    explicit OwnedThreads(std::string what, ThreadMaker make = make_thread);
    ~OwnedThreads() { finish(); }
    OwnedThreads(const OwnedThreads&) = delete;
    OwnedThreads& operator=(const OwnedThreads&) = delete;

    void run(std::function<void()> job);
    void finish() noexcept;

private:
    struct Jobs;

    const std::string what_;
    const ThreadMaker make_;
    std::shared_ptr<Jobs> jobs_;
};

// One thread that runs posted jobs one after another, in the order they
// came; finish() runs what is still queued, then joins. Without a thread
// (none could be made) each job runs on the poster's, logged under
// `what`, as does a job posted after finish(). Any thread may post; the
// owner finishes.
class OrderedThread {
public:
    explicit OrderedThread(std::string what, ThreadMaker make = make_thread);
    ~OrderedThread() { finish(); }
    OrderedThread(const OrderedThread&) = delete;
    OrderedThread& operator=(const OrderedThread&) = delete;

    void post(std::function<void()> job);
    void finish() noexcept;

private:
    struct Jobs;

    const std::string what_;
    std::shared_ptr<Jobs> jobs_;
};

}  // namespace mirvane_lib::app
