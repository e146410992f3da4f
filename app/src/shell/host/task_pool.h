#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mirvane_lib::shell::host {

// A fixed set of worker threads with a bounded queue. Tasks run in no
// particular order relative to each other. The destructor runs what is
// queued and joins.
class TaskPool {
public:
    TaskPool(std::size_t threads, std::size_t capacity);
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // False when the queue is full or the pool is stopping; the task is then
    // not run.
    bool submit(std::function<void()> task);

private:
    void work() noexcept;

    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace mirvane_lib::shell::host
