#pragma once

#include <functional>
#include <memory>
#include <string>

#include "mv-core/src/base/threads/thread_handle.h"

namespace mv_core::base::threads {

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

}  // namespace mv_core::base::threads
