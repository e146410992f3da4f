#include "mv-core/src/base/threads/run_within.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "mv-core/src/base/threads/owned_threads.h"
#include "mv-core/tests/base/threads/thread_probes.h"

namespace mv_core::base::threads {
namespace {

TEST(RunAllWithin, WaitsForEveryJobButNotPastTheLimit) {
    std::atomic<int> done{0};
    std::vector<std::function<void()>> quick;
    for (int i = 0; i < 4; ++i) quick.emplace_back([&] { ++done; });
    auto captured = std::make_shared<int>(0);
    quick.emplace_back([captured] {});
    EXPECT_TRUE(run_all_within(std::move(quick), std::chrono::seconds(10)));
    EXPECT_EQ(done.load(), 4);
    // Joined before the return: no thread still holds what a job captured.
    EXPECT_EQ(captured.use_count(), 1);

    // One job that hangs: the wait ends at the limit, the quick one ran.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    std::vector<std::function<void()>> mixed;
    mixed.emplace_back([released] { released.wait(); });
    mixed.emplace_back([&] { ++done; });
    EXPECT_FALSE(run_all_within(std::move(mixed), std::chrono::milliseconds(200)));
    EXPECT_EQ(done.load(), 5);
    release->set_value();

    // Jobs that get no thread run in turn on the caller's.
    std::vector<std::function<void()>> inline_jobs;
    inline_jobs.emplace_back([&] { ++done; });
    EXPECT_TRUE(run_all_within(std::move(inline_jobs), std::chrono::milliseconds(1), no_thread));
    EXPECT_EQ(done.load(), 6);
}

// The way out of the program: background jobs are finished within the
// bound, and one that hangs holds the exit no longer than the bound.
TEST(RunAllWithin, BoundsTheFinishOfBackgroundJobs) {
    using namespace std::chrono_literals;
    auto background = std::make_shared<OwnedThreads>("test");
    std::atomic<bool> ended{false};
    background->run([&] {
        std::this_thread::sleep_for(50ms);
        ended = true;
    });
    std::vector<std::function<void()>> finish;
    finish.emplace_back([background] { background->finish(); });
    EXPECT_TRUE(run_all_within(std::move(finish), 10s));
    EXPECT_TRUE(ended.load());

    auto stuck = std::make_shared<OwnedThreads>("test");
    auto release = std::make_shared<std::promise<void>>();
    stuck->run([released = release->get_future().share()] { released.wait(); });
    std::vector<std::function<void()>> finish_stuck;
    finish_stuck.emplace_back([stuck] { stuck->finish(); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(run_all_within(std::move(finish_stuck), 200ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    release->set_value();  // the abandoned finish ends on its own
}

}  // namespace
}  // namespace mv_core::base::threads
