#include "mv-core/src/base/threads/owned_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "mv-core/tests/base/threads/thread_probes.h"

namespace mv_core::base::threads {
namespace {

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
        EXPECT_EQ(thread_of([&](auto job) { threads.run(job); }), caller);
    }

    // Without a thread the work is not lost: it runs on the caller's.
    OwnedThreads none("test", no_thread);
    EXPECT_EQ(thread_of([&](auto job) { none.run(job); }), caller);
}

TEST(OwnedThreads, DropsAJobThatMustNotHoldUpItsCallerWhenItGetsNoThread) {
    // Such a job waits for a slow peer: run on the caller's, it would hang it.
    bool ran = false;
    OwnedThreads none("test", no_thread);
    none.run([&] { ran = true; }, WithoutThread::Drop);
    EXPECT_FALSE(ran);

    OwnedThreads finished("test");
    finished.finish();
    finished.run([&] { ran = true; }, WithoutThread::Drop);
    EXPECT_FALSE(ran);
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

}  // namespace
}  // namespace mv_core::base::threads
