/*
 * Tests the queue that holds events for each window label until a page's stream fetches them. The
 * usual order is add_label, push, open_stream for a starting cursor, wait for the events after
 * that cursor, then delivered with the last id sent. Ids rise from 1 in a new hub, and some tests
 * rely on that by passing cursors as plain numbers. The rest covers waking, closing and the
 * capacity.
 */
#include "app/src/shell/host/events.h"

#include <gtest/gtest.h>

#include <thread>

namespace mirvane_lib::shell::host {
namespace {

using std::chrono::milliseconds;

// Leaves out the ids, so the tests compare just the contents and their order.
std::vector<std::string> texts(const std::vector<PageEvent>& events) {
    std::vector<std::string> out;
    for (const PageEvent& event : events) out.push_back(event.data);
    return out;
}

TEST(EventHub, HeldEventsGoToTheFirstStreamAndNotToALaterOne) {
    EventHub hub;
    hub.add_label("main");
    ASSERT_TRUE(hub.push("main", "a"));
    ASSERT_TRUE(hub.push("main", "b"));
    const auto first = hub.open_stream("main", std::nullopt);
    ASSERT_TRUE(first);
    const auto batch = hub.wait("main", *first, milliseconds(10));
    EXPECT_EQ(texts(batch), (std::vector<std::string>{"a", "b"}));
    // Records that the events up to "b" have gone out. The second stream names no last id, so this
    // mark is what makes it start at "c".
    hub.delivered("main", batch.back().id);
    // A page that loads again gets only what no stream was given.
    hub.push("main", "c");
    const auto second = hub.open_stream("main", std::nullopt);
    EXPECT_EQ(texts(hub.wait("main", *second, milliseconds(10))), (std::vector<std::string>{"c"}));
}

TEST(EventHub, AReconnectingStreamGetsWhatItMissedAndAForgedIdCountsAsNone) {
    EventHub hub;
    hub.add_label("main");
    for (const char* text : {"a", "b", "c"}) hub.push("main", text);
    // The events have ids 1 to 3. Naming id 1 brings "b" and "c", and naming 0 brings all three
    // although they are marked delivered, so delivered events must stay in the queue for replay.
    const struct {
        std::optional<std::uint64_t> last_seen;
        std::vector<std::string> expected;
    } cases[] = {
        {1, {"b", "c"}},
        {3, {}},
        {0, {"a", "b", "c"}},
        {99, {}},  // from another run: counted as none, and all were delivered
    };
    hub.delivered("main", 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last_seen ? *c.last_seen : 0);
        const auto cursor = hub.open_stream("main", c.last_seen);
        ASSERT_TRUE(cursor);
        EXPECT_EQ(texts(hub.wait("main", *cursor, milliseconds(1))), c.expected);
    }
}

TEST(EventHub, EventsGoToTheirLabelOrToAll) {
    EventHub hub;
    hub.add_label("main");
    hub.add_label("editor");
    EXPECT_FALSE(hub.push("ghost", "x"));
    hub.push("editor", "only editor");
    // Pushed after the editor's own event, so the editor must get it second, while main gets
    // nothing of "only editor".
    hub.push_all("everyone");
    EXPECT_EQ(texts(hub.wait("main", 0, milliseconds(1))), (std::vector<std::string>{"everyone"}));
    EXPECT_EQ(texts(hub.wait("editor", 0, milliseconds(1))),
              (std::vector<std::string>{"only editor", "everyone"}));
    EXPECT_FALSE(hub.open_stream("ghost", std::nullopt));
}

TEST(EventHub, AWaitingStreamWakesForAnEventAClosedLabelAndShutdown) {
    EventHub hub;
    hub.add_label("main");
    std::thread pusher([&] {
        // The pause gives the wait below time to block first. If the push came sooner, the event
        // would be held and the check would still pass.
        std::this_thread::sleep_for(milliseconds(50));
        hub.push("main", "late");
    });
    EXPECT_EQ(texts(hub.wait("main", 0, std::chrono::seconds(10))),
              (std::vector<std::string>{"late"}));
    pusher.join();

    std::thread closer([&] {
        std::this_thread::sleep_for(milliseconds(50));
        hub.remove_label("main");
    });
    const auto start = std::chrono::steady_clock::now();
    // "late" had id 1, so cursor 1 has nothing left to fetch and the closing label is what ends
    // this wait. Returning in under 5 of the 10 seconds shows that it was woken and did not time
    // out.
    EXPECT_TRUE(hub.wait("main", 1, std::chrono::seconds(10)).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    closer.join();
    EXPECT_FALSE(hub.label_open("main"));

    hub.add_label("editor");
    hub.shutdown();
    EXPECT_TRUE(hub.wait("editor", 0, std::chrono::seconds(10)).empty());
    EXPECT_FALSE(hub.open_stream("editor", std::nullopt));
}

TEST(EventHub, KeepsAtMostItsCapacityDroppingTheOldest) {
    // With room for 3, pushing five drops "a" and "b". A stream from cursor 0 starts at "c"
    // without any sign of the gap.
    EventHub hub(3);
    hub.add_label("main");
    for (const char* text : {"a", "b", "c", "d", "e"}) hub.push("main", text);
    EXPECT_EQ(texts(hub.wait("main", 0, milliseconds(1))),
              (std::vector<std::string>{"c", "d", "e"}));
}

}  // namespace
}  // namespace mirvane_lib::shell::host
