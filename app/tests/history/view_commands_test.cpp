/*
 * Checks what the capture library answers when it is listed and when its figures are asked for.
 * Most tests fill a Library of their own, send a command by name and compare the whole JSON text
 * or chosen fields; the query bounds and the date text are checked by direct calls. Clock, local
 * date and recording switch live in the Library, so a test sets them before the command that reads
 * them. The listing also has a side effect, the first-look flag and its saved config, and the
 * tests follow it through success, repetition and failure.
 */
#include <gtest/gtest.h>

#include "app/src/history/view_query.h"
#include "app/tests/history/support.h"
#include "mv-core/src/files/file_io.h"

namespace mirvane_lib::history::test {
namespace {

namespace fs = std::filesystem;

// Written out once from a run and read through by hand: the key order,
// null for a missing monitor and saved path, and no file paths.
const std::string kSmallLibraryPage =
    R"({"items":[{"id":2,"createdMs":1797411660000,"localTime":"2026-12-16 09:01:00.000","width":3,"height":2,"source":"region","app":"notepad.exe","title":"Untitled","monitor":null,"bytes":91,"sha256":"4d0b729b374dcee341842743547f713865aa4ab3099b548b7bc8b1e6aa14a35b","savedPath":null,"favorite":true,"tags":"","pinned":0,"copied":0,"hasText":false,"editable":false},{"id":1,"createdMs":1797411600000,"localTime":"2026-12-16 09:00:00.000","width":4,"height":3,"source":"region","app":"chrome.exe","title":"Docs \"quoted\"","monitor":null,"bytes":100,"sha256":"b9ee9b8d879aaeef31d514eba755496d6d763889234f2d9abf14a9df0c117246","savedPath":null,"favorite":false,"tags":"","pinned":0,"copied":0,"hasText":false,"editable":false}],"apps":[{"app":"chrome.exe","count":1},{"app":"notepad.exe","count":1}],"collections":[{"id":2,"name":"Empty","createdMs":1797415800000,"usedMs":1797415800000,"count":0,"cover":null},{"id":1,"name":"Bugs","createdMs":1797415800000,"usedMs":1797415800000,"count":1,"cover":2}],"enabled":true})";
// With nothing stored, the figures are still present as zeroes and the lists as empty arrays, not
// null.
const std::string kEmptyStats =
    R"({"stats":{"total":0,"today":0,"week":0,"favorites":0,"bytes":0,"pins":0,"copies":0,"topApps":[],"streakDays":0},"recent":[]})";
// The same two captures after capture 1 was copied once, which shows both in its own `copied` and
// in the total `copies`. The 191 bytes are 91 + 100, and both local dates match the Library's
// default local day, hence `today` 2.
const std::string kSmallLibraryStats =
    R"({"stats":{"total":2,"today":2,"week":2,"favorites":1,"bytes":191,"pins":0,"copies":1,"topApps":[{"app":"chrome.exe","count":1},{"app":"notepad.exe","count":1}],"streakDays":1},"recent":[{"id":2,"createdMs":1797411660000,"localTime":"2026-12-16 09:01:00.000","width":3,"height":2,"source":"region","app":"notepad.exe","title":"Untitled","monitor":null,"bytes":91,"sha256":"4d0b729b374dcee341842743547f713865aa4ab3099b548b7bc8b1e6aa14a35b","savedPath":null,"favorite":true,"tags":"","pinned":0,"copied":0,"hasText":false,"editable":false},{"id":1,"createdMs":1797411600000,"localTime":"2026-12-16 09:00:00.000","width":4,"height":3,"source":"region","app":"chrome.exe","title":"Docs \"quoted\"","monitor":null,"bytes":100,"sha256":"b9ee9b8d879aaeef31d514eba755496d6d763889234f2d9abf14a9df0c117246","savedPath":null,"favorite":false,"tags":"","pinned":0,"copied":1,"hasText":false,"editable":false}]})";

// Two captures of two applications, one a favourite in a collection, and
// an empty collection: every field of the page has a value to show.
void fill_small_library(Library& library) {
    Shot first;
    first.app = "chrome.exe";
    first.title = "Docs \"quoted\"";
    library.add(first);
    Shot second;
    second.seed = 2;
    second.width = 3;
    second.height = 2;
    // One minute later in both clocks, so this capture is the newer one and comes first in the
    // lists.
    second.created_ms += 60'000;
    second.local_time = "2026-12-16 09:01:00.000";
    library.add(second);
    // These answers also pin the ids that the expected texts contain. An ASSERT leaves only this
    // helper, so the calling test would go on with the failure recorded.
    ASSERT_EQ(library.call("history_favorite", R"({"id": 2, "favorite": true})"), "null");
    ASSERT_EQ(library.call("collection_create", R"({"name": "Bugs", "ids": [2]})"), "1");
    // Made at the same clock value as "Bugs", so both have equal `usedMs`; the expected page lists
    // the later id first.
    ASSERT_EQ(library.call("collection_create", R"({"name": "Empty"})"), "2");
}

TEST(HistoryList, AnswersThePageAppsCollectionsAndSwitchInTheirOrder) {
    Library library;
    fill_small_library(library);
    // An empty search text filters nothing, so both captures come back.
    const std::string page = library.call("history_list", R"({"query": {"text": ""}})");
    EXPECT_EQ(page, kSmallLibraryPage);
}

// Calls the bounding step directly, since the page alone would not show how the text and the
// application were changed. Collection and offset must pass through untouched.
TEST(HistoryList, BoundsTheQueryBeforeTheStoreSeesIt) {
    mv_history::store::HistoryQuery query;
    // 50 characters over the bound, so the cut to 200 shows.
    query.text = std::string(250, 'a');
    // An empty application name has to become no filter; kept as it is, it would ask for captures
    // whose application is the empty string.
    query.app = "";
    query.collection = 4;
    query.offset = 9;
    // 0 stands for the default page of 120, and 500 is the last value that passes unchanged: 501
    // and 1000 both come down to it.
    const struct {
        std::uint32_t limit;
        std::uint32_t bounded;
    } limits[] = {{0, 120}, {7, 7}, {500, 500}, {501, 500}, {1000, 500}};
    for (const auto& c : limits) {
        SCOPED_TRACE(c.limit);
        query.limit = c.limit;
        const auto bounded = bounded_query(query);
        EXPECT_EQ(bounded.limit, c.bounded);
        EXPECT_EQ(bounded.text, std::string(200, 'a'));
        EXPECT_FALSE(bounded.app);
        EXPECT_EQ(bounded.collection, 4);
        EXPECT_EQ(bounded.offset, 9u);
    }
    // Characters, not bytes: 200 three-byte characters pass whole.
    std::string wide;
    // 600 bytes in total; a cut at 200 bytes would leave 66 characters and part of another.
    for (int i = 0; i < 200; ++i) wide += "\u4e2d";
    // The 201st character is the one that has to go.
    query.text = wide + "\u4e2d";
    query.app = "chrome.exe";
    EXPECT_EQ(bounded_query(query).text, wide);
    EXPECT_EQ(bounded_query(query).app, "chrome.exe");
}

TEST(HistoryList, AMissingLimitGivesAPageOf120AndAnyLimitAtMost500) {
    Library library;
    // One prepared picture stored 501 times: cheap rows of their own.
    const std::vector<std::uint8_t> pixels(4 * 4, 90);
    // One pixel wide and four high with 4 bytes a row, which uses the 16 bytes exactly.
    const mv_core::image::ImageView view(pixels, 4, 1, 4);
    // Prepared once outside the loop, so the work on the picture is not repeated for each of the
    // 501 rows.
    auto prepared = mv_history::store::prepare_capture(view);
    ASSERT_TRUE(prepared);
    // Not a whole picture; this test only counts rows.
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G'};
    ASSERT_TRUE(state::with_history(
        library.state, [&](HistoryStore& store) -> mv_history::store::HistoryStatus {
            mv_history::store::NewCapture capture;
            capture.local_time = "2026-12-16 09:00:00.000";
            capture.source = "region";
            for (int i = 0; i < 501; ++i) {
                // Each row gets its own millisecond, which gives the pages a definite order.
                capture.created_ms = 1'797'411'600'000 + i;
                auto added = store.add_prepared_capture(*prepared, png, capture);
                // Leaves the loop with the store's error, which fails the ASSERT around the whole
                // block.
                if (!added) return std::move(added).error();
            }
            return {};
        }));
    // 501 rows are one more than the largest page, so the cap shows as 500. In the last case the
    // limit of 600 becomes 500, but only 501 - 400 = 101 rows remain after the offset.
    const struct {
        const char* query;
        std::size_t count;
    } cases[] = {
        {R"({})", 120},
        {R"({"limit": 0})", 120},
        {R"({"limit": 7})", 7},
        {R"({"limit": 1000})", 500},
        {R"({"limit": 600, "offset": 400})", 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const Tree page =
            Tree::parse(library.call("history_list", std::string(R"({"query": )") + c.query + "}"));
        EXPECT_EQ(page["items"].size(), c.count);
    }
}

TEST(HistoryList, ListsWithRecordingOffAndMarksTheFirstLookOnce) {
    Library library;
    library.add();
    // The switch governs recording; the listing still has to give the stored capture and only
    // reports the switch in `enabled`.
    library.state.config.history.enabled = false;
    const fs::path config = library.state.config_path;

    const Tree first = Tree::parse(library.call("history_list", R"({"query": {}})"));
    EXPECT_EQ(first["items"].size(), 1u);
    EXPECT_EQ(first["enabled"], false);
    EXPECT_TRUE(library.state.config.state.onboarding.opened_history);
    ASSERT_TRUE(fs::exists(config));
    // Read back from disk, because the flag in memory would not prove that the config was saved.
    const std::string written = *mv_core::files::read_file(config);
    EXPECT_NE(written.find("\"openedHistory\": true"), std::string::npos) << written;

    // The flag is set: the second look writes nothing.
    fs::remove(config);
    // Changed in memory only, with the file just removed, so a file found after the second look
    // could only have come from the command.
    library.state.config.history.enabled = true;
    const Tree second = Tree::parse(library.call("history_list", R"({"query": {}})"));
    EXPECT_EQ(second["enabled"], true);
    EXPECT_FALSE(fs::exists(config));
}

// The flag and the saved config may only follow a complete page; otherwise a failed first look
// would count as done.
TEST(HistoryList, AFailedListingSendsNothingAndLeavesTheFlag) {
    Library library;
    library.add();
    // A collections table that cannot be read fails the third call alone.
    ASSERT_TRUE(state::with_history(
        library.state, [](HistoryStore& store) -> mv_history::store::HistoryStatus {
            // The captures themselves stay readable; only the part of the answer that needs this
            // table breaks.
            auto dropped = store.connection().execute("DROP TABLE collection_items");
            if (!dropped) return mv_history::store::HistoryError(std::move(dropped).error());
            return {};
        }));
    // The page gets a fixed error key in place of the database's own message.
    EXPECT_EQ(library.call("history_list", R"({"query": {}})"), "error: error.history");
    EXPECT_FALSE(library.state.config.state.onboarding.opened_history);
    EXPECT_FALSE(fs::exists(library.state.config_path));
    // An unreadable query is the bridge's to refuse.
    EXPECT_EQ(library.call("history_list", R"({"query": {"limit": "many"}})")
                  .rfind("error: invalid args `query`", 0),
              0u);
}

TEST(HistoryStats, AnEmptyLibraryAnswersZeroesAndNoCaptures) {
    Library library;
    EXPECT_EQ(library.call("history_stats"), kEmptyStats);
}

TEST(HistoryStats, AnswersTheFiguresAndTheEightNewestCaptures) {
    Library library;
    fill_small_library(library);
    ASSERT_EQ(library.call("history_copy", R"({"id": 1})"), "null");
    EXPECT_EQ(library.call("history_stats"), kSmallLibraryStats);

    Library many;
    // All 20 share one creation time, so the newest-first order has to fall back on the id, and id
    // 20 leads.
    many.add_many(20);
    const Tree stats = Tree::parse(many.call("history_stats"));
    ASSERT_EQ(stats["recent"].size(), 8u);
    EXPECT_EQ(stats["recent"][0]["id"], 20);
}

// The two figures use different sources: `today` compares the stored local date with the local
// day, while `week` compares creation times with the clock. The late capture falls at 05:46 UTC on
// the 16th but at 23:58 local time on the 15th, so counting UTC days would give 2 where 1 is
// right.
TEST(HistoryStats, TodayIsTheLocalDateAndTheWeekTheLast168Hours) {
    constexpr std::int64_t kLastNight = 1'797'400'000'000;
    Shot old;
    old.created_ms = 1'000;
    old.local_time = "1970-01-01 01:00:00.000";
    Shot late;
    late.seed = 2;
    late.created_ms = kLastNight;
    late.local_time = "2026-12-15 23:58:00.000";
    Shot early;
    early.seed = 3;
    // 180,000 ms are the three minutes from 23:58 to 00:01, across local midnight.
    early.created_ms = kLastNight + 180'000;
    early.local_time = "2026-12-16 00:01:00.000";
    // A week is 604,800,000 ms. In the second case it reaches back to kLastNight + 1, which leaves
    // the late capture out by one millisecond and keeps the early one. In the third the start lies
    // before 1970, so all three count, even those later than the clock.
    const struct {
        std::int64_t clock;
        int week;
    } cases[] = {
        {kLastNight + 420'000, 2},      // both of last night, not 1970
        {kLastNight + 604'800'001, 1},  // a week after the first, to the millisecond
        {-5'000, 3},                    // a clock before 1970 counts as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock);
        Library library;
        library.add(old);
        library.add(late);
        library.add(early);
        // Stays the same in all cases, so `today` must not move with the clock.
        library.local_now = {2026, 12, 16, 0, 5, 0, 0};
        library.clock_ms = c.clock;
        const Tree stats = Tree::parse(library.call("history_stats"));
        EXPECT_EQ(stats["stats"]["today"], 1);
        EXPECT_EQ(stats["stats"]["week"], c.week);
    }
    // The year is padded to four digits, and month and day to two, to match the start of a stored
    // local time.
    EXPECT_EQ(date_text({987, 3, 7, 0, 0, 0, 0}), "0987-03-07");
    EXPECT_EQ(date_text({2026, 12, 16, 0, 5, 0, 0}), "2026-12-16");
}

}  // namespace
}  // namespace mirvane_lib::history::test
