/*
 * Checks how capture rows become items, mostly by writing odd values straight into SQLite and
 * reading them back through the store. A value of the wrong type or range must fail the row with a
 * precise Database error, whereas text with broken UTF-8 is repaired and still listed. The
 * remaining tests cover the computed flags, a missing id and the joining of item paths to the
 * library root.
 */
#include <gtest/gtest.h>

#include "mv-history/src/store/paths.h"
#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

using testing::StoreTest;

// The cases build on one another, since they update the same row and nothing resets it. The
// deleted base case sets only edit_base and still has the '{}' document and the empty text left by
// earlier cases, so their order matters.
TEST_F(StoreTest, ComputedFlagsFollowTheStoredTextAndDocument) {
    const std::int64_t base = add(1, 100).item.id;
    const std::int64_t gone = add(2, 200).item.id;
    const std::int64_t id = add(3, 300).item.id;
    const std::string where = " WHERE id = " + std::to_string(id);
    const struct {
        const char* name;
        std::string update;
        bool has_text;
        bool editable;
        bool favorite;
    } cases[] = {
        {"nothing stored", "ocr_text = NULL, edit_json = NULL, edit_base = NULL", false, false,
         false},
        {"empty text", "ocr_text = ''", true, false, false},
        {"document on a live base", "edit_base = " + std::to_string(base) + ", edit_json = '{}'",
         true, true, false},
        {"document on a deleted base", "edit_base = " + std::to_string(gone), true, false, false},
        // NULL IN (…) is NULL: such a row once failed every listing.
        {"document without a base", "edit_base = NULL", true, false, false},
        {"favourite 2", "favorite = 2", true, false, true},
    };
    // The base had a real id before it was removed, so a document pointing at it must read as not
    // editable although both of its columns are filled.
    execute("DELETE FROM captures WHERE id = " + std::to_string(gone));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        execute("UPDATE captures SET " + c.update + where);
        auto item = store().get_item(id);
        ASSERT_TRUE(item) << item.error();
        EXPECT_EQ(item->has_text, c.has_text);
        EXPECT_EQ(item->editable, c.editable);
        EXPECT_EQ(item->favorite, c.favorite);
    }
}

// Column numbers in the messages count from zero in the order of the select list, so width is
// column 3. The height 4294967296 is 2^32, one past the largest unsigned 32-bit value, and must be
// refused rather than wrap to 0.
TEST_F(StoreTest, AValueItsFieldCannotTakeFailsTheRowAsDatabase) {
    const std::int64_t id = add(1, 100).item.id;
    const struct {
        const char* update;
        const char* error;
    } cases[] = {
        {"width = -1", "column 3 (width) holds -1, outside the unsigned 32-bit range (code 25)"},
        {"height = 4294967296",
         "column 4 (height) holds 4294967296, outside the unsigned 32-bit range (code 25)"},
        {"width = 'wide'", "column 3 (width) holds text, expected an integer (code 20)"},
        {"bytes = 1.5", "column 9 (bytes) holds a real, expected an integer (code 20)"},
        {"local_time = x'41'", "column 2 (local_time) holds a blob, expected text (code 20)"},
        {"app = NULL", "column 6 (app) holds null, expected text (code 20)"},
        {"monitor = 'one'", "column 8 (monitor) holds text, expected an integer (code 20)"},
        {"saved_path = x'41'", "column 11 (saved_path) holds a blob, expected text (code 20)"},
        {"favorite = NULL", "column 12 (favorite) holds null, expected an integer (code 20)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.update);
        // A copy without the NOT NULL constraints and with the same column
        // names, so that NULLs can be stored too; rebuilt for every case.
        execute(
            "DROP TABLE IF EXISTS copied_rows;"
            "CREATE TABLE copied_rows AS SELECT * FROM captures;"
            "UPDATE copied_rows SET " +
            std::string(c.update));
        // Reading through ITEM_COLUMNS keeps the positions that read_item_row expects, and the
        // step puts the statement on the copy's single row before it is read.
        auto query = store().connection().prepare("SELECT " + std::string(ITEM_COLUMNS) +
                                                  " FROM copied_rows");
        ASSERT_TRUE(query) << query.error().display();
        ASSERT_TRUE(*query->step());
        auto item = read_item_row(*query);
        ASSERT_FALSE(item);
        EXPECT_EQ(item.error().kind(), HistoryErrorKind::Database);
        EXPECT_EQ(item.error().display(), std::string("database: ") + c.error);
    }
    // The reader of one item applies the same rules.
    execute("UPDATE captures SET width = -1 WHERE id = " + std::to_string(id));
    // This goes through the real table and the public call. Comparing rfind at position 0 with 0
    // tests only that the message starts with the prefix.
    auto item = store().get_item(id);
    ASSERT_FALSE(item);
    EXPECT_EQ(item.error().display().rfind("database: ", 0), 0u);
}

// A library edited or damaged outside the program: one row's bad bytes must
// not keep the others from the listing.
TEST_F(StoreTest, ATextThatIsNoUtf8IsListedWithTheBytesReplaced) {
    // The bytes 41 ff 42 become A, one replacement character, B. In c3 28 the lead byte lacks its
    // continuation, so it is replaced and the parenthesis survives. The cut-off sequence e2 82
    // yields two replacements, one for each byte.
    const std::int64_t damaged = add(1, 100).item.id;
    add(2, 200);
    execute(
        "UPDATE captures SET title = CAST(x'41ff42' AS TEXT), tags = CAST(x'c328' AS TEXT), "
        "saved_path = CAST(x'e282' AS TEXT) WHERE id = " +
        std::to_string(damaged));
    auto listed = store().list_items({});
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 2u);
    // The listing puts the newest capture first, so the damaged one, taken at 100, comes last.
    const HistoryItem& item = listed->back();
    EXPECT_EQ(item.id, damaged);
    EXPECT_EQ(item.title,
              "A\xEF\xBF\xBD"
              "B");
    EXPECT_EQ(item.tags, "\xEF\xBF\xBD(");
    EXPECT_EQ(item.saved_path, std::optional<std::string>("\xEF\xBF\xBD\xEF\xBF\xBD"));
    // With "A" as the first field the listing must still succeed over the damaged row; which items
    // it returns is not checked.
    auto found = store().list_items({"A", {}, false, {}, 0, 0});
    ASSERT_TRUE(found) << found.error();
}

// Another row exists, so the error comes from the id and not from an empty library.
TEST_F(StoreTest, AMissingIdIsNotFound) {
    add(1, 100);
    auto item = store().get_item(999);
    ASSERT_FALSE(item);
    EXPECT_EQ(item.error().kind(), HistoryErrorKind::NotFound);
    EXPECT_EQ(item.error().display(), "not found");
}

// The item is filled in by hand and never stored. Its two paths are judged separately: an unsafe
// thumbnail path gives no value while the image path beside it still resolves.
TEST_F(StoreTest, ItemPathsJoinTheRootOnlyWithPathsThatStayInside) {
    HistoryItem item;
    item.file_rel = "items/202403/20240305/1709644029000_0123456789ab.png";
    item.thumb_rel = "../../outside.png";
    EXPECT_EQ(store().item_file_path(item),
              root() / "items" / "202403" / "20240305" / "1709644029000_0123456789ab.png");
    EXPECT_EQ(store().item_thumb_path(item), std::nullopt);
    item.file_rel = "/etc/passwd";
    EXPECT_EQ(store().item_file_path(item), std::nullopt);
}

}  // namespace
}  // namespace mv_history::store
