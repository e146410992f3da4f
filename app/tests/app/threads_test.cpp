#include "app/src/app/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <numeric>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "app/src/app/lifecycle.h"

namespace mirvane_lib::app {
namespace {

// A starter that cannot make threads, as when the process has run out.
bool no_threads(std::function<void()>&) { return false; }
bool no_thread(std::function<void()>&, std::thread&) { return false; }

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

constexpr auto kLongEnough = std::chrono::seconds(10);

TEST(OwnedThreads, RunsEachJobElsewhereAtOnceWithoutWaitingForAnother) {
    const auto caller = std::this_thread::get_id();
    std::atomic<int> ended{0};
    {
        OwnedThreads threads("test");
        // Each job waits for the next one to start: run in turn, or on too
        // few threads, the first never ends.
        constexpr int kJobs = 4;
        std::promise<void> started[kJobs + 1];
        started[kJobs].set_value();
        std::promise<std::thread::id> ran_on;
        for (int i = 0; i < kJobs; ++i) {
            threads.run([&, i] {
                if (i == 0) ran_on.set_value(std::this_thread::get_id());
                started[i].set_value();
                if (started[i + 1].get_future().wait_for(kLongEnough) == std::future_status::ready)
                    ++ended;
            });
        }
        EXPECT_NE(ran_on.get_future().get(), caller);
        threads.finish();  // waits for every job
        EXPECT_EQ(ended.load(), kJobs);

        // Once finished, a job is not lost: it runs on the caller's.
        std::optional<std::thread::id> late;
        threads.run([&] { late = std::this_thread::get_id(); });
        EXPECT_EQ(late, caller);
    }

    // Without a thread the work is not lost: it runs on the caller's.
    OwnedThreads none("test", no_thread);
    std::optional<std::thread::id> fallback;
    none.run([&] { fallback = std::this_thread::get_id(); });
    EXPECT_EQ(fallback, caller);
}

TEST(OwnedThreads, AJobMayEndTheLifeOfItsOwner) {
    // The last reference to the threads goes with the job: finishing on
    // one of its own threads must neither wait for itself nor fail.
    struct LastHolder {
        LastHolder(std::shared_ptr<OwnedThreads> threads, std::promise<void>& gone)
            : threads(std::move(threads)), gone(gone) {}
        LastHolder(const LastHolder&) = delete;
        LastHolder& operator=(const LastHolder&) = delete;
        ~LastHolder() {
            threads.reset();
            gone.set_value();
        }
        std::shared_ptr<OwnedThreads> threads;
        std::promise<void>& gone;
    };
    std::promise<void> gone;
    std::promise<void> release;
    auto threads = std::make_shared<OwnedThreads>("test");
    auto holder = std::make_shared<LastHolder>(threads, gone);
    threads->run([holder, released = release.get_future().share()] { released.wait(); });
    holder.reset();
    threads.reset();
    release.set_value();
    EXPECT_EQ(gone.get_future().wait_for(kLongEnough), std::future_status::ready);
}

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
        std::optional<std::thread::id> late;
        thread.post([&] { late = std::this_thread::get_id(); });
        EXPECT_EQ(late, caller);
    }
    OrderedThread none("test", no_thread);
    std::optional<std::thread::id> fallback;
    none.post([&] { fallback = std::this_thread::get_id(); });
    EXPECT_EQ(fallback, caller);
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
