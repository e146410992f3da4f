/*
 * Checks the list of recent captures and the message sent when a capture is done. keep_capture
 * adds records at the end and drops the oldest beyond eight, while find_capture and last_capture
 * hand out shared pointers or null. The done tests feed such records and views into the JSON that
 * pages receive.
 */
#include "app/src/capture/recent_captures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/src/capture/capture_done.h"

namespace mirvane_lib::capture {
namespace {

std::shared_ptr<CaptureRecord> record_with_id(std::uint64_t id) {
    auto record = std::make_shared<CaptureRecord>();
    record->id = id;
    record->width = 2;
    record->height = 1;
    return record;
}

// The list after `count` captures.
CaptureList after_captures(std::uint64_t count) {
    // Nothing else can reach the list while it is built, so a local mutex is enough for the calls
    // that require one.
    std::mutex lock;
    CaptureList list;
    for (std::uint64_t id = 1; id <= count; ++id) keep_capture(lock, list, record_with_id(id));
    return list;
}

// Ids start at 1 here, so 0 is never found. After nine captures id 1 has been dropped and 2 is the
// oldest left.
TEST(RecentCaptures, FindsOnlyTheIdsStillInTheList) {
    std::mutex lock;
    const struct {
        std::uint64_t captures;
        std::uint64_t id;
        bool found;
    } cases[] = {
        {0, 0, false}, {0, 1, false}, {1, 0, false}, {1, 1, true},   {1, 2, false},
        {9, 1, false}, {9, 2, true},  {9, 9, true},  {9, 10, false}, {3, ~0ull, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.captures << " captures, id " << c.id);
        const CaptureList list = after_captures(c.captures);
        const auto found = find_capture(lock, list, c.id);
        // Stops the test on a mismatch, before the record is used.
        ASSERT_EQ(found != nullptr, c.found);
        if (found) {
            EXPECT_EQ(found->id, c.id);
        }
    }
}

// Eleven captures are three too many, so 1 to 3 go and 4 to 11 remain.
TEST(RecentCaptures, KeepsTheEightNewestOldestFirst) {
    const CaptureList list = after_captures(11);
    std::vector<std::uint64_t> ids;
    for (const auto& record : list) ids.push_back(record->id);
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{4, 5, 6, 7, 8, 9, 10, 11}));
}

// An empty list answers null instead of failing.
TEST(RecentCaptures, TheLastCaptureIsTheNewest) {
    std::mutex lock;
    EXPECT_EQ(last_capture(lock, CaptureList{}), nullptr);
    const CaptureList list = after_captures(11);
    ASSERT_NE(last_capture(lock, list), nullptr);
    EXPECT_EQ(last_capture(lock, list)->id, 11u);
}

// The list and the caller share ownership, so a command can go on using a record that newer
// captures push out meanwhile.
TEST(RecentCaptures, AFoundRecordOutlivesItsPlaceInTheList) {
    std::mutex lock;
    CaptureList list = after_captures(1);
    auto held = find_capture(lock, list, 1);
    list.clear();
    ASSERT_NE(held, nullptr);
    held->set_notice("error.save");
    EXPECT_EQ(held->result().notice, "error.save");
}

TEST(CaptureDone, SendsTheViewToEveryPageAndPassesTheEmitterErrorBack) {
    auto record = record_with_id(5);
    record->png = {1, 2, 3};
    std::vector<std::string> sent;
    auto emitter = [&](std::string_view event,
                       const mv_core::json::OrderedTree& payload) -> mv_core::Status<> {
        // Recorded before the failure is decided, so the failed second call counts as sent too.
        sent.push_back(std::string(event) + " " + payload.dump());
        if (sent.size() == 2) return mv_core::Error::other("no pages");
        return {};
    };
    EXPECT_TRUE(emit_capture_done(emitter, record->result()));
    // The second call makes the emitter fail, and its error must arrive unchanged.
    const auto failed = emit_capture_done(emitter, record->result());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(), "no pages");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "capture:done " + record->result().serialize().dump());
}

// A null record and an id that has dropped out give the same JSON null, so find_capture's answer
// can be passed on without a check.
TEST(CaptureDone, AnswersNullForARecordThatIsGone) {
    EXPECT_TRUE(capture_json_or_null(nullptr).is_null());
    std::mutex lock;
    const CaptureList list = after_captures(9);
    EXPECT_TRUE(capture_json_or_null(find_capture(lock, list, 1)).is_null());
    EXPECT_EQ(capture_json_or_null(find_capture(lock, list, 2))["id"], 2);
}

}  // namespace
}  // namespace mirvane_lib::capture
