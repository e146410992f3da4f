#include "mv-core/src/base/threads/ordered_thread.h"

#include <gtest/gtest.h>

#include <future>
#include <numeric>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "mv-core/tests/base/threads/thread_probes.h"

namespace mv_core::base::threads {
namespace {

TEST(OrderedThread, RunsJobsInTurnInTheirOrderAndFinishesTheQueue) {
    const auto caller = std::this_thread::get_id();
    std::vector<int> order;
    std::set<std::thread::id> ran_on;
    std::promise<void> release;
    {
        OrderedThread thread("test");
        // The first job holds the thread, so that the rest are still queued
        // when finish() is asked.
        thread.post([released = release.get_future().share()] { released.wait(); });
        for (int i = 0; i < 50; ++i) {
            thread.post([&, i] {
                order.push_back(i);
                ran_on.insert(std::this_thread::get_id());
            });
        }
        release.set_value();
        thread.finish();
        std::vector<int> expected(50);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(order, expected);
        ASSERT_EQ(ran_on.size(), 1u);
        EXPECT_NE(*ran_on.begin(), caller);

        // Posted once finished, or without a thread: run on the caller's.
        EXPECT_EQ(thread_of([&](auto job) { thread.post(job); }), caller);
    }
    OrderedThread none("test", no_thread);
    EXPECT_EQ(thread_of([&](auto job) { none.post(job); }), caller);
}

}  // namespace
}  // namespace mv_core::base::threads
