#include "app/src/app/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "app/src/app/lifecycle.h"

namespace mirvane_lib::app {
namespace {

// A starter that cannot make threads, as when the process has run out.
bool no_threads(std::function<void()>&) { return false; }

TEST(RunOnOwnThread, RunsElsewhereOrHereWhenNoThreadCanBeMade) {
    const auto caller = std::this_thread::get_id();
    std::promise<std::thread::id> ran_on;
    run_on_own_thread([&] { ran_on.set_value(std::this_thread::get_id()); }, "test");
    EXPECT_NE(ran_on.get_future().get(), caller);

    // Without a thread the work is not lost: it runs on the caller's.
    std::optional<std::thread::id> fallback;
    run_on_own_thread([&] { fallback = std::this_thread::get_id(); }, "test", no_threads);
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(*fallback, caller);
}

TEST(RunAllWithin, WaitsForEveryJobButNotPastTheLimit) {
    std::atomic<int> done{0};
    std::vector<std::function<void()>> quick;
    for (int i = 0; i < 4; ++i) quick.emplace_back([&] { ++done; });
    EXPECT_TRUE(run_all_within(std::move(quick), std::chrono::seconds(10)));
    EXPECT_EQ(done.load(), 4);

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
    EXPECT_TRUE(run_all_within(std::move(inline_jobs), std::chrono::milliseconds(1), no_threads));
    EXPECT_EQ(done.load(), 6);
}

TEST(ExitVeto, OnlyACodelessRequestBeforeQuittingIsRefused) {
    const struct {
        std::optional<int> code;
        bool quitting;
        bool keeps;
    } cases[] = {{std::nullopt, false, true},
                 {std::nullopt, true, false},
                 {0, false, false},
                 {0, true, false},
                 {3, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.value_or(-1) * 10 + c.quitting);
        EXPECT_EQ(keeps_running(c.code, c.quitting), c.keeps);
    }
}

TEST(MainWindowLabel, OnlyExactlyMainCounts) {
    EXPECT_TRUE(is_main_window("main"));
    for (const char* label : {"Main", "main2", "mainwindow", " main", "", "editor", "preview"}) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(is_main_window(label));
    }
}

}  // namespace
}  // namespace mirvane_lib::app
