/*
 * Checks what opening a library creates, what it adds to an older one and what it leaves alone,
 * along with error texts and what deletion leaves behind. Tests on the fixture start with a store
 * that is already open. The layout tests first write a database by hand and then let the store
 * open it, so the upgrade runs on a real file. Results are mostly read with plain SQL on the
 * store's own connection.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "mv-history/src/store/paths.h"
#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

using testing::StoreTest;

// The layout before editor documents were kept, with one stored row.
constexpr const char* kOldLayout = R"sql(
CREATE TABLE captures (
    id INTEGER PRIMARY KEY AUTOINCREMENT, created_ms INTEGER NOT NULL,
    local_time TEXT NOT NULL, width INTEGER NOT NULL, height INTEGER NOT NULL,
    source TEXT NOT NULL, app TEXT NOT NULL DEFAULT '', title TEXT NOT NULL DEFAULT '',
    monitor INTEGER, bytes INTEGER NOT NULL, sha256 TEXT NOT NULL, saved_path TEXT,
    favorite INTEGER NOT NULL DEFAULT 0, tags TEXT NOT NULL DEFAULT '',
    pinned INTEGER NOT NULL DEFAULT 0, copied INTEGER NOT NULL DEFAULT 0, ocr_text TEXT,
    file_rel TEXT NOT NULL, thumb_rel TEXT NOT NULL);
INSERT INTO captures (created_ms, local_time, width, height, source, bytes, sha256, file_rel,
                      thumb_rel)
    VALUES (1, '2024-01-01 00:00:00', 2, 2, 'region', 10, 'ab', 'items/a.png', 'items/a.thumb.png');
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
INSERT INTO meta VALUES ('schema_version', '0');
)sql";

// Returns nothing because the ASSERT macros need a void function. A failed assert leaves only this
// helper, and the calling test goes on.
void write_database(const std::filesystem::path& root, const std::string& sql) {
    std::filesystem::create_directories(root);
    auto db = sqlite::Connection::open(*utf8_from_path(root / "library.db"),
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->execute(sql));
}

// Names come in table order. SQLite appends added columns at the end, which lets the upgrade test
// look for them by position.
std::vector<std::string> column_names(HistoryStore& store) {
    std::vector<std::string> names;
    auto query = store.connection().prepare("SELECT name FROM pragma_table_info('captures')");
    while (*query->step()) names.push_back(*query->text(0));
    return names;
}

TEST_F(StoreTest, OpeningCreatesTheFoldersTablesIndexesAndMetaRow) {
    EXPECT_TRUE(std::filesystem::is_directory(root() / "items"));
    EXPECT_TRUE(std::filesystem::is_regular_file(root() / "library.db"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name IN "
                    "('captures', 'meta', 'collections', 'collection_items')"),
              4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' AND name IN "
                    "('idx_captures_order', 'idx_captures_sha', 'idx_captures_app_order', "
                    "'idx_collection_items_capture', 'idx_collection_items_order')"),
              5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE key = 'schema_version' AND value = '1'"), 1);
    // These settings belong to a connection and are not kept in the file, so they must be read
    // through the store's own connection and set again at each opening.
    EXPECT_EQ(count("PRAGMA busy_timeout"), 5000);
    EXPECT_EQ(count("PRAGMA synchronous"), 1);  // NORMAL
    EXPECT_EQ(count("PRAGMA secure_delete"), 1);
}

TEST_F(StoreTest, OpeningAgainChangesNothing) {
    add(1, 100);
    // Lets go of the first store, so that the second opening starts from the files on disk.
    store_.reset();
    auto again = HistoryStore::open(root());
    ASSERT_TRUE(again) << again.error();
    // Hands the reopened store to the fixture, whose helpers work on store_.
    store_.emplace(std::move(*again));
    EXPECT_EQ(count("SELECT COUNT(*) FROM captures"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM meta"), 1);
    // The 19 columns of the old layout plus edit_base and edit_json, none of them added twice.
    EXPECT_EQ(column_names(store()).size(), 21u);
}

TEST(HistoryStoreOpen, OldLayoutsGainTheMissingEditColumnsOnly) {
    // In the second case edit_base already exists. SQLite refuses to add a column twice, so the
    // upgrade has to look at each column on its own.
    const struct {
        const char* name;
        std::string extra_sql;
    } cases[] = {
        {"both missing", ""},
        {"only edit_json missing", "ALTER TABLE captures ADD COLUMN edit_base INTEGER;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mv_core::test::TempDir dir;
        write_database(dir / "library", std::string(kOldLayout) + c.extra_sql);
        auto store = HistoryStore::open(dir / "library");
        ASSERT_TRUE(store) << store.error();
        const std::vector<std::string> names = column_names(*store);
        ASSERT_EQ(names.size(), 21u);
        // The old layout fills positions 0 to 18, so the added columns stand at 19 and 20, in the
        // same order in both cases.
        EXPECT_EQ(names[19], "edit_base");
        EXPECT_EQ(names[20], "edit_json");
        auto nulls = sqlite::query_integer(
            store->connection(),
            "SELECT COUNT(*) FROM captures WHERE edit_base IS NULL AND edit_json IS NULL");
        EXPECT_EQ(*nulls, 1);
        auto item = store->get_item(1);
        ASSERT_TRUE(item) << item.error();
        // The old row has no edit data, so it must still load but not be offered for editing.
        EXPECT_FALSE(item->editable);
        // A stored schema version is never overwritten.
        auto version = store->connection().prepare("SELECT value FROM meta");
        ASSERT_TRUE(*version->step());
        EXPECT_EQ(*version->text(0), "0");
    }
}

TEST(HistoryStoreOpen, ARootThatIsAFileFailsAsIo) {
    mv_core::test::TempDir dir;
    // A file stands where the library folder should be, so opening fails on the file system before
    // there is any database to report on.
    mv_core::test::write_bytes(dir / "library", "not a folder");
    auto store = HistoryStore::open(dir / "library");
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().kind(), HistoryErrorKind::Io);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(store.error().display().rfind("io: ", 0), 0u) << store.error();
}

TEST(HistoryError, ShowsItsFixedTexts) {
    EXPECT_EQ(HistoryError::not_found().display(), "not found");
    EXPECT_EQ(HistoryError::too_large().display(), "too large");
    EXPECT_EQ(HistoryError::database({1, "no such table: x"}).display(),
              "database: no such table: x (code 1)");
    EXPECT_EQ(HistoryError::image(mv_core::Error::encode("no pixels")).display(),
              "image: png encode failed: no pixels");
    EXPECT_EQ(HistoryError::io(mv_core::IoError::custom(mv_core::IoErrorKind::Other, "disk gone"))
                  .display(),
              "io: disk gone");
}

TEST_F(StoreTest, DeletedRowsLeaveNoTextInTheDatabaseFile) {
    add(1, 100);
    execute("UPDATE captures SET tags = 'MARKER-tag-4711', ocr_text = 'MARKER-text-4711'");
    // Moves the marked text from the write-ahead log into library.db. Without this step the text
    // might never have reached the file, and the search below would prove nothing.
    execute("PRAGMA wal_checkpoint(TRUNCATE)");
    execute("DELETE FROM captures");
    // The deletion must reach the file too, or the old pages would still be there to read.
    execute("PRAGMA wal_checkpoint(TRUNCATE)");
    const std::string bytes = mv_core::test::read_bytes(root() / "library.db");
    // Guards the next check, since an empty read would also contain no marker.
    EXPECT_NE(bytes.size(), 0u);
    EXPECT_EQ(bytes.find("MARKER-"), std::string::npos);
}

TEST_F(StoreTest, IdsOfDeletedRowsAreNeverHandedOutAgain) {
    add(1, 100);
    const std::int64_t newest = add(2, 200).item.id;
    // A plain SQLite rowid is one above the largest still present, so with ids 1 and 2 and the
    // second deleted, the next row would be 2 again. Deleting the newest row is what brings this
    // out.
    execute("DELETE FROM captures WHERE id = " + std::to_string(newest));
    EXPECT_GT(add(3, 300).item.id, newest);
}

}  // namespace
}  // namespace mv_history::store
