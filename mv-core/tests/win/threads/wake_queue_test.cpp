// The queue's wake-ups: one per batch, none before the owner connects, a
// failed post retried by the next request, nothing taken in once closed.
#include "mv-core/src/win/threads/wake_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace mv_core::win::threads {
namespace {

using Queue = WakeQueue<std::unique_ptr<int>>;

std::vector<int> values(std::deque<std::unique_ptr<int>> batch) {
    std::vector<int> out;
    for (const auto& item : batch) out.push_back(*item);
    return out;
}

TEST(WakeQueue, WakesTheOwnerOncePerBatch) {
    Queue queue;
    int wakes = 0;
    EXPECT_TRUE(queue.push(std::make_unique<int>(1)));
    EXPECT_FALSE(queue.wake_pending());  // not connected yet: the owner takes it at its start
    queue.connect([&] {
        ++wakes;
        return true;
    });
    EXPECT_TRUE(queue.push(std::make_unique<int>(2)));
    EXPECT_TRUE(queue.push(std::make_unique<int>(3)));
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(queue.wake_pending());
    EXPECT_EQ(values(queue.take()), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(queue.wake_pending());
    EXPECT_TRUE(queue.push(std::make_unique<int>(4)));
    EXPECT_EQ(wakes, 2);
    queue.clear_wake();  // woken, but the owner leaves the queue for later
    EXPECT_TRUE(queue.push(std::make_unique<int>(5)));
    EXPECT_EQ(wakes, 3);
    EXPECT_EQ(values(queue.take()), (std::vector<int>{4, 5}));
}

TEST(WakeQueue, RetriesAFailedWakeUpWithTheNextRequest) {
    Queue queue;
    const bool posts[] = {false, false, true};
    int attempts = 0;
    queue.connect([&] { return posts[attempts++]; });
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(queue.push(std::make_unique<int>(i)));
    EXPECT_EQ(attempts, 3);  // the fourth found the third's wake-up on its way
    EXPECT_TRUE(queue.wake_pending());
    EXPECT_EQ(values(queue.take()), (std::vector<int>{0, 1, 2, 3}));  // none lost
}

TEST(WakeQueue, RefusesRequestsOnceClosedAndKeepsWhatWasQueued) {
    Queue queue;
    int wakes = 0;
    queue.connect([&] {
        ++wakes;
        return true;
    });
    EXPECT_TRUE(queue.push(std::make_unique<int>(1)));
    EXPECT_TRUE(queue.close());
    EXPECT_FALSE(queue.close());
    EXPECT_TRUE(queue.closed());
    queue.clear_wake();
    auto refused = std::make_unique<int>(2);
    EXPECT_FALSE(queue.push(std::move(refused)));
    ASSERT_NE(refused, nullptr);  // still the caller's, to answer
    EXPECT_EQ(*refused, 2);
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(values(queue.take()), (std::vector<int>{1}));
}

}  // namespace
}  // namespace mv_core::win::threads
