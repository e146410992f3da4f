#pragma once

#include <functional>
#include <memory>
#include <string>

#include "mv-core/src/base/threads/thread_handle.h"

namespace mv_core::base::threads {

struct JobQueue;

// Where a job goes that gets no thread of its own.
enum class WithoutThread {
    RunHere,  // on the caller's thread, rather than being lost
    Drop,     // logged and dropped: work that must never hold up its caller
};

// Runs each job at once on a thread it owns: an idle one when one waits,
// else a new one, so that no job waits for another. Threads stay for later
// jobs until finish(), which lets every job end and joins them all. A job
// that gets no thread (none can be made, or finish() has begun) goes as
// its WithoutThread says, logged under `what`. Any thread may run jobs;
// the owner finishes.
class OwnedThreads {
public:
    explicit OwnedThreads(std::string what, ThreadMaker make = make_thread);
    ~OwnedThreads() { finish(); }
    OwnedThreads(const OwnedThreads&) = delete;
    OwnedThreads& operator=(const OwnedThreads&) = delete;

    void run(std::function<void()> job, WithoutThread without = WithoutThread::RunHere);
    void finish() noexcept;

private:
    struct Jobs;

    const std::string what_;
    const ThreadMaker make_;
    std::shared_ptr<Jobs> jobs_;
};

}  // namespace mv_core::base::threads
