/*
 * Runs submitted functions on worker threads that share one mutex-guarded queue. submit adds a
 * task at the back and wakes one worker; work takes from the front and runs the task outside the
 * lock. The destructor sets the stop flag, wakes the workers and joins them.
 */
#include "app/src/shell/host/task_pool.h"

#include "mv-core/src/log/facade.h"

namespace mirvane_lib::shell::host {

TaskPool::TaskPool(std::size_t threads, std::size_t capacity) : capacity_(capacity ? capacity : 1) {
    if (threads == 0) threads = 1;
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

bool TaskPool::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= capacity_) return false;
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
}

void TaskPool::work() noexcept {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Empty here means stopping, so a worker leaves only once the queue is drained.
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            // An exception leaving this noexcept function would end the process, so both handlers
            // log and go on.
            task();
        } catch (const std::exception& error) {
            mv_core::log::log_error("mirvane_lib::shell",
                                    std::string("page host task: ") + error.what());
        } catch (...) {
            mv_core::log::log_error("mirvane_lib::shell", "page host task: unknown failure");
        }
    }
}

}  // namespace mirvane_lib::shell::host
