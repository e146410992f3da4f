// The indexed search must find exactly what the plain scan of the texts
// finds, in the same order; the index only narrows the rows down.
#include "mv-history/src/store/search_index.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "mv-history/src/store/paths.h"
#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

using testing::capture_at;
using testing::seeded_image;
using testing::StoreTest;

// The scan the index stands in for, over the same rows.
constexpr const char* kScan =
    "SELECT id FROM captures WHERE app LIKE ?1 ESCAPE '\\' OR title LIKE ?1 ESCAPE '\\' OR "
    "tags LIKE ?1 ESCAPE '\\' OR IFNULL(saved_path,'') LIKE ?1 ESCAPE '\\' OR local_time LIKE ?1 "
    "ESCAPE '\\' OR source LIKE ?1 ESCAPE '\\' OR IFNULL(ocr_text,'') LIKE ?1 ESCAPE '\\' OR "
    "(CAST(width AS TEXT) || 'x' || CAST(height AS TEXT)) LIKE ?1 ESCAPE '\\' "
    "ORDER BY created_ms DESC, id DESC";

// A null ocr means that no text was ever set, which differs from an empty one.
struct Row {
    const char* app;
    const char* title;
    const char* tags;
    const char* ocr;
    std::uint32_t width;
    std::uint32_t height;
};

// The rows hold texts on which an index and LIKE could disagree. SQLite's LIKE ignores case for
// ASCII letters only, so it keeps the two cases of an accented letter apart, and the Kelvin sign
// apart from k. Other rows carry wildcards, backslashes, quotes, a line break and text without
// spaces. Some literals are split because the next letter would be read as a hex digit.
const Row kRows[] = {
    {"Chrome.exe", "News - Chrome", "work", nullptr, 1920, 1080},
    {"CHROME.EXE", "\xC3\x89t\xC3\xA9 \xC3\xA0 Paris", "",
     "Stra\xC3\x9F"
     "e",
     800, 600},
    {"Calc.exe", "100% done", "a_b", "50%_off \\path\\x", 10, 10},
    {"Editor", "axb 1000 items", "tag\\x", "\xC3\xA9t\xC3\xA9", 1024, 768},
    {"", "", "", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87", 3, 3},
    {"Word", "quote \"here\" and 'there'", "x y", "line\none", 1920, 1200},
    {"K\xE2\x84\xAA"
     "elvin",
     "ab", "", nullptr, 7, 8},
};

// Texts under three characters cannot use the index, so they test the fallback beside the indexed
// ones. Several cross a boundary inside a value: "0x1" runs over the x of 1920x1080 and of 10x10,
// and "-05 14" joins the date to the time. Some must find nothing, such as the last one, which
// ends in a zero-width space.
const char* const kTexts[] = {
    "chrome",
    "CHROME",
    "Chrome.exe",
    "rome - ch",
    "\xC3\xA9t\xC3\xA9",
    "\xC3\x89T\xC3\x89",
    "\xC3\x89t\xC3\xA9",
    "STRASSE",
    "stra\xC3\x9F",
    "100%",
    "100",
    "0%_",
    "a_b",
    "axb",
    "%",
    "_",
    "\\",
    "\\x",
    "tag\\",
    "50%_off",
    "%_o",
    "1920x1080",
    "1920X",
    "x10",
    "0x1",
    "3x3",
    "\xE6\x97\xA5\xE6\x9C\xAC",
    "\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE",
    "\"here\"",
    "\"",
    "'there'",
    "e\no",
    "kel",
    "K\xE2\x84\xAA",
    "\xE2\x84\xAA"
    "e",
    "ab",
    "a",
    "x",
    "  chrome  ",
    "region",
    "2024-03",
    "-05 14",
    "work",
    "news - chrome",
    "nowhere at all",
    "x y",
    "y",
    "ome.exe\xE2\x80\x8B",
};

// Offers the same search twice, through the store and through the plain scan, so that a test can
// compare the two id lists.
class SearchIndex : public StoreTest {
protected:
    // Each row is a second later than the one before, so the order is clear and the image seeds
    // run from 1 to 7.
    void SetUp() override {
        StoreTest::SetUp();
        std::int64_t ms = 1000;
        for (const Row& row : kRows) {
            NewCapture capture = capture_at(ms, "2024-03-05 14:07:09");
            capture.app = row.app;
            capture.title = row.title;
            // The path repeats the title, so a title text matches in two columns, and its
            // backslashes make every row match a lone backslash.
            capture.saved_path = std::string("C:\\Shots\\") + row.title + ".png";
            const std::int64_t id =
                add(seeded_image(row.width, row.height, std::uint8_t(ms / 1000)), capture).item.id;
            // Tags and recognised text arrive as updates after the insert, so the index has to
            // follow updates for the comparison to hold at all.
            ASSERT_TRUE(store().set_tags(id, row.tags));
            // Skipped rows keep NULL, which the scan has to turn into an empty text before
            // comparing.
            if (row.ocr) {
                ASSERT_TRUE(store().set_ocr_text(id, row.ocr));
            }
            ms += 1000;
        }
    }

    std::vector<std::int64_t> listed(const std::string& text) {
        HistoryQuery query;
        query.text = text;
        auto items = store().list_items(query);
        EXPECT_TRUE(items) << items.error();
        std::vector<std::int64_t> ids;
        if (items) {
            for (const HistoryItem& item : *items) ids.push_back(item.id);
        }
        return ids;
    }

    std::vector<std::int64_t> scanned(const std::string& text) {
        auto statement = store().connection().prepare(kScan);
        EXPECT_TRUE(statement);
        // One pattern serves all the columns. Trimming and escaping come from search_pattern, so
        // the scan reads the text by the rules tested for that function.
        EXPECT_TRUE(statement->bind(1, search_pattern(text)));
        std::vector<std::int64_t> ids;
        while (*statement->step()) ids.push_back(*statement->integer(0));
        return ids;
    }
};

TEST_F(SearchIndex, FindsExactlyWhatTheScanFinds) {
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        // Compares the order as well as the ids.
        EXPECT_EQ(listed(text), scanned(text));
    }
}

TEST_F(SearchIndex, FollowsUpdatesAndDeletions) {
    // Only one row has this application. If none were found, at() would throw and fail the test
    // instead of reading past the end.
    const std::int64_t id = listed("Calc.exe").at(0);
    ASSERT_TRUE(store().set_tags(id, "invoice march"));
    ASSERT_TRUE(store().set_ocr_text(id, "total due"));
    EXPECT_EQ(listed("invoice"), std::vector<std::int64_t>{id});
    EXPECT_EQ(listed("total due"), std::vector<std::int64_t>{id});
    EXPECT_TRUE(listed("a_b").empty()) << "the old tags are gone from the index";
    EXPECT_TRUE(listed("50%_off").empty()) << "the old text is gone from the index";

    // Clears the text of all rows but not their tags, so "invoice" would still find this row until
    // it is deleted.
    ASSERT_TRUE(store().clear_all_ocr_text());
    EXPECT_TRUE(listed("total due").empty());
    ASSERT_TRUE(store().delete_item(id));
    EXPECT_TRUE(listed("invoice").empty());
    // Asks the index itself, because a listing also reads the captures table and would not show an
    // entry left behind for a deleted row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM captures_search WHERE captures_search MATCH "
                    "'\"invoice\"'"),
              0);
    // Repeats the full comparison, since the updates and the deletion must not have disturbed the
    // entries of the other rows.
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(listed(text), scanned(text));
    }
}

// Length counts in characters, not bytes: an accented letter and a t make three bytes but two
// characters, and go to the scan. Inside the phrase quotes are doubled, and words such as OR or a
// star are plain text, not operators.
TEST(SearchIndexQuery, QuotesThePhraseAndLeavesShortTextsToTheScan) {
    const struct {
        const char* text;
        std::optional<std::string> query;
    } cases[] = {
        {"", std::nullopt},
        {"ab", std::nullopt},
        {"\xC3\xA9t", std::nullopt},
        {"abc", "\"abc\""},
        {"\xC3\xA9t\xC3\xA9", "\"\xC3\xA9t\xC3\xA9\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"a OR b*", "\"a OR b*\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(search_index_query(c.text), c.query);
    }
    // The explicit length carries the NUL into the text, where a plain literal would end after
    // "ab" and test only the short case. Although it has five characters, such a text is left to
    // the scan.
    EXPECT_EQ(search_index_query(std::string_view("ab\0cd", 5)), std::nullopt);
}

// A library of the layout before the index: its rows are indexed when it opens.
TEST(SearchIndexMigration, AnExistingLibraryIsIndexedAndListsTheSame) {
    mv_core::test::TempDir dir;
    const std::filesystem::path root = dir / "library";
    std::vector<std::int64_t> before;
    {
        // The inner block ends this store before the library is opened again below.
        auto store = HistoryStore::open(root);
        ASSERT_TRUE(store) << store.error();
        for (int i = 0; i < 5; ++i) {
            NewCapture capture = capture_at(1000 + i);
            // Only captures 1 and 3 get the report title, hence the two hits at the end.
            capture.title = i % 2 ? "quarterly report" : "holiday";
            ASSERT_TRUE(store->add_capture(seeded_image(4, 4, std::uint8_t(i)).view(),
                                           std::vector<std::uint8_t>{1}, capture));
        }
        // Back to the layout of before: no index, no triggers.
        ASSERT_TRUE(store->connection().execute(
            "DROP TRIGGER captures_search_insert; DROP TRIGGER captures_search_delete; "
            "DROP TRIGGER captures_search_update; DROP TABLE captures_search; "
            "DROP INDEX idx_captures_order; "
            "DROP INDEX idx_captures_day; DROP INDEX idx_captures_files"));
        // Taken while the index is gone, which works because an empty text needs no search. The
        // limit of 0 asks for the default, ample for five rows.
        auto listed = store->list_items({"", {}, false, {}, 0, 0});
        ASSERT_TRUE(listed);
        for (const HistoryItem& item : *listed) before.push_back(item.id);
    }
    auto store = HistoryStore::open(root);
    ASSERT_TRUE(store) << store.error();
    auto all = store->list_items({"", {}, false, {}, 0, 0});
    ASSERT_TRUE(all) << all.error();
    std::vector<std::int64_t> after;
    for (const HistoryItem& item : *all) after.push_back(item.id);
    // The upgrade must keep both the rows and their order.
    EXPECT_EQ(after, before);
    // The old index was dropped with its contents, so these rows are found through it only if
    // opening filled it again from the table.
    auto found = store->list_items({"report", {}, false, {}, 0, 0});
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->size(), 2u);
}

// By default SQLite refuses a LIKE pattern of more than 50000 bytes. With its two outer wildcards,
// 49999 letters make 50001 bytes, and 25000 percent signs, each escaped to two bytes, make 50002.
// The store has to refuse such texts itself, before the statement would fail.
TEST_F(StoreTest, ALongSearchTextIsRefusedAsTooLargeNeverAsADatabaseError) {
    add(1, 1000);
    // The limit applies to the trimmed text, so the padded case passes although it is four bytes
    // over. A text of percent signs at the limit must pass too, even though escaping doubles its
    // length.
    const struct {
        std::string text;
        bool refused;
    } cases[] = {
        {std::string(kMaxSearchBytes, 'a'), false},
        {std::string(kMaxSearchBytes, '%'), false},
        {"  " + std::string(kMaxSearchBytes, 'b') + "  ", false},
        {std::string(kMaxSearchBytes + 1, 'a'), true},
        {std::string(49999, 'a'), true},
        {std::string(25000, '%'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        HistoryQuery query;
        query.text = c.text;
        auto items = store().list_items(query);
        if (c.refused) {
            ASSERT_FALSE(items);
            EXPECT_EQ(items.error().kind(), HistoryErrorKind::TooLarge);
        } else {
            ASSERT_TRUE(items) << items.error();
            // An accepted text simply finds nothing, as the single row contains none of these long
            // runs.
            EXPECT_TRUE(items->empty());
        }
    }
}

}  // namespace
}  // namespace mv_history::store
