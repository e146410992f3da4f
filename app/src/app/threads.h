#pragma once

#include <chrono>
#include <functional>
#include <string_view>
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

}  // namespace mirvane_lib::app
