#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "mv-core/src/base/threads/thread_handle.h"

namespace mv_core::base::threads {

// Runs every job at once, each on a thread of its own, and waits until all
// have ended or `limit` has passed. True when all ended in time, their
// threads joined. A job still running is abandoned: it runs on unowned, so
// this is for shutdown, which ends the process next. A job whose thread
// cannot be made runs here.
bool run_all_within(std::vector<std::function<void()>> jobs, std::chrono::milliseconds limit,
                    ThreadMaker make = make_thread);

}  // namespace mv_core::base::threads
