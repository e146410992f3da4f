#include "app/src/app/threads.h"

#include <condition_variable>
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
                mv_core::logging::log_error("mirvane_lib::app",
                                            mv_core::logging::format_text("thread: {}", e.what()));
            } catch (...) {
                mv_core::logging::log_error("mirvane_lib::app", "thread: unknown failure");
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
    mv_core::logging::log_warn(
        "mirvane_lib::app",
        mv_core::logging::format_text("{}: no thread could be started; handling it here", what));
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

}  // namespace mirvane_lib::app
