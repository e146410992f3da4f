#include "mv-core/src/base/threads/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace mv_core::base::threads {
namespace {

// Participants share out numbered tasks; counts how often each ran and
// how many participants were inside at once.
struct Tasks {
    explicit Tasks(std::uint32_t n) : runs(n) {}
    std::vector<std::atomic<int>> runs;
    std::atomic<std::uint32_t> next{0};
    std::atomic<unsigned> inside{0};
    std::atomic<unsigned> most_inside{0};

    void participate() noexcept {
        const unsigned now = ++inside;
        for (unsigned seen = most_inside;
             now > seen && !most_inside.compare_exchange_weak(seen, now);) {
        }
        for (std::uint32_t i; (i = next.fetch_add(1)) < runs.size();) {
            ++runs[i];
            std::this_thread::yield();
        }
        --inside;
    }
    bool each_ran_once() const {
        for (const auto& r : runs) {
            if (r != 1) return false;
        }
        return true;
    }
};

TEST(WorkerPool, RunsEveryTaskOnceWithAtMostTheHelpersAsked) {
    WorkerPool pool(4);
    const struct {
        std::uint32_t tasks;
        unsigned helpers;
    } cases[] = {{0, 0}, {1, 0}, {1, 3}, {100, 0}, {100, 1}, {1000, 3}, {1000, 4}, {1000, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tasks) + " tasks, " + std::to_string(c.helpers));
        for (int round = 0; round < 20; ++round) {
            Tasks tasks(c.tasks);
            pool.run(c.helpers, [&]() noexcept { tasks.participate(); });
            EXPECT_TRUE(tasks.each_ran_once());
            EXPECT_EQ(tasks.inside, 0u);  // every participant had returned
            EXPECT_LE(tasks.most_inside, std::min(c.helpers, 4u) + 1);
        }
    }
}

// Without threads to lend, the caller runs the participant once, itself.
TEST(WorkerPool, RunsOnTheCallerAloneWhenNoHelperIsAvailable) {
    const struct {
        unsigned capacity;
        unsigned helpers;
    } cases[] = {{0, 0}, {0, 5}, {3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.capacity) + " threads, " + std::to_string(c.helpers));
        WorkerPool pool(c.capacity);
        std::vector<std::thread::id> ran_on;
        pool.run(c.helpers, [&]() noexcept { ran_on.push_back(std::this_thread::get_id()); });
        EXPECT_EQ(ran_on, std::vector{std::this_thread::get_id()});
    }
}

// Callers on several threads at once, more than the pool has threads:
// each call finishes with all its tasks done, whoever helped.
TEST(WorkerPool, ConcurrentCallersAllFinish) {
    WorkerPool pool(3);
    std::atomic<int> failures{0};
    {
        std::vector<std::jthread> callers;
        for (int t = 0; t < 6; ++t) {
            callers.emplace_back([&] {
                for (int round = 0; round < 200; ++round) {
                    Tasks tasks(64);
                    pool.run(3, [&]() noexcept { tasks.participate(); });
                    if (!tasks.each_ran_once() || tasks.inside != 0) ++failures;
                }
            });
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace mv_core::base::threads
