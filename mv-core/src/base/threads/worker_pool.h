#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mv_core::base::threads {

// Fork-join over warm threads, so that a job pays for no thread start.
// run() calls `participant` on the calling thread and on up to
// `helpers` pool threads at once, and returns when every call has returned;
// the participants share out the work among themselves (an atomic counter).
// The caller always takes part, and helpers that have not joined when it is
// done never join, so a call never waits for a busy pool: concurrent calls
// each still finish, with fewer helpers. Threads start on first use (at
// most `capacity`) and are joined when the pool is destroyed.
class WorkerPool {
public:
    explicit WorkerPool(unsigned capacity) : capacity_(capacity) {}
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // `participant` must not throw. With `helpers` or the capacity at 0, the
    // calling thread alone runs it, once.
    void run(unsigned helpers, const std::function<void()>& participant);

private:
    struct Job {
        const std::function<void()>* participant = nullptr;
        unsigned wanted = 0;  // helpers still to join
        unsigned active = 0;  // helpers inside the participant
        std::condition_variable done;
    };

    void start_threads(unsigned count);
    void serve() noexcept;

    const unsigned capacity_;
    std::mutex mutex_;
    // A plain condition variable and flag: the stop-token wait of MinGW's
    // library sometimes missed its wake-up under Wine.
    std::condition_variable wake_;
    bool stopping_ = false;
    std::deque<Job*> queue_;             // jobs that want more helpers
    std::vector<std::jthread> threads_;  // last: joined before the rest dies
};

}  // namespace mv_core::base::threads
