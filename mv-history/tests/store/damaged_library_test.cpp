// A library whose database cannot be used is kept, byte for byte, under a
// new name and a fresh one started with the rows that can still be read;
// the user is told once, and no image file is ever lost.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <set>

#include "mv-history/src/store/paths.h"
#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

namespace fs = std::filesystem;
using Kind = LibraryNoticeKind;

// Each capture writes an image and a thumbnail, so a library of this size has 40 files.
constexpr int kRows = 20;

fs::path database_of(const fs::path& root) { return root / "library.db"; }

// A closed library of `rows` captures whose files are a day old, so that
// no sweep could take them for an add still running.
void make_library(const fs::path& root, int rows) {
    // The store is closed when this function returns, which callers need before they alter the
    // database file. A failed ASSERT in here leaves only this helper, not the test that called it.
    auto store = HistoryStore::open(root);
    ASSERT_TRUE(store) << store.error();
    for (int i = 0; i < rows; ++i) {
        const std::vector<std::uint8_t> png(700, std::uint8_t(i));
        auto added = store->add_capture(testing::seeded_image(6, 4, std::uint8_t(i + 1)).view(),
                                        png, testing::capture_at(1000 * (i + 1)));
        ASSERT_TRUE(added) << added.error();
        // The numbered tags give every capture text of its own to be found by, so a later search
        // can tell whether the search index survived.
        auto tagged = store->set_tags(added->item.id, "harbour trip " + std::to_string(i));
        ASSERT_TRUE(tagged) << tagged.error();
    }
    for (const auto& entry : fs::recursive_directory_iterator(root / "items")) {
        if (entry.is_regular_file()) {
            fs::last_write_time(entry.path(),
                                fs::file_time_type::clock::now() - std::chrono::hours(24));
        }
    }
}

// A sorted set of full paths lets two snapshots be compared whatever order the folders are walked
// in.
std::set<fs::path> image_files(const fs::path& root) {
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root / "items")) {
        if (entry.is_regular_file()) files.insert(entry.path());
    }
    return files;
}

void overwrite(const fs::path& file, std::uintmax_t at, const std::string& bytes) {
    std::string content = mv_core::test::read_bytes(file);
    // The patch must lie within the file. Its length then stays the same, and a damage kind
    // changes just the bytes it names.
    ASSERT_LE(at + bytes.size(), content.size());
    content.replace(at, bytes.size(), bytes);
    mv_core::test::write_bytes(file, content);
}

void run_sql(const fs::path& database, const std::string& sql) {
    // The create flag lets the same helper build a new database after the old one was removed. The
    // connection closes on return, so it holds no lock when the library is opened next.
    auto db = sqlite::Connection::open(*utf8_from_path(database),
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db);
    auto ran = db->execute(sql);
    ASSERT_TRUE(ran) << ran.error().display();
}

// The other program's database put in the library's place.
void replace_with(const fs::path& root, const std::string& sql) {
    // Without the removal the statements would run inside the library's own database and add to
    // its tables instead of standing in for it.
    fs::remove(database_of(root));
    run_sql(database_of(root), sql);
}

// The layout of an early library, before the digest and the use counters.
constexpr const char* kEarlyLayout = R"sql(
CREATE TABLE captures (id INTEGER PRIMARY KEY AUTOINCREMENT, created_ms INTEGER NOT NULL,
    local_time TEXT NOT NULL, width INTEGER NOT NULL, height INTEGER NOT NULL,
    source TEXT NOT NULL, file_rel TEXT NOT NULL, thumb_rel TEXT NOT NULL);
INSERT INTO captures (created_ms, local_time, width, height, source, file_rel, thumb_rel)
    VALUES (1, '2024-01-01 00:00:00', 2, 2, 'region', 'items/a.png', 'items/a.thumb.png');
)sql";

// One way to spoil a library and what opening it must then lead to. The test loop applies the
// damage to a newly made library, and the flag for keeping also decides whether damage not seen at
// open is looked for by using the store.
struct DamageKind {
    const char* name;
    std::function<void(const fs::path& root)> damage;
    bool kept;                   // the file is set aside
    std::optional<Kind> notice;  // Damaged and Recovered both count as Damaged here
    int rows;                    // rows listed once the user was told; -1: those still readable
};

// The two agree if both are absent or their kinds match. Damaged stands for Recovered too, since
// it depends on what is still readable whether any rows come over; Foreign and Unlisted must match
// exactly.
bool same_notice(const std::optional<LibraryNotice>& notice, std::optional<Kind> expected) {
    if (!notice || !expected) return !notice && !expected;
    if (*expected == Kind::Damaged) {
        return notice->kind == Kind::Damaged || notice->kind == Kind::Recovered;
    }
    return notice->kind == *expected;
}

const char* notice_name(const std::optional<LibraryNotice>& notice) {
    if (!notice) return "none";
    switch (notice->kind) {
        case Kind::Damaged:
            return "damaged";
        case Kind::Recovered:
            return "recovered";
        case Kind::Foreign:
            return "foreign";
        case Kind::Unlisted:
            return "unlisted";
    }
    // Reached only by a value outside the four kinds above. The switch has no default, so
    // compilers that check enums can point out a kind added later.
    return "?";
}

// Uses the library as the program does until an operation meets damage,
// which is reported; the store is then opened again, as the program does.
void use_until_damage_met(HistoryStore& store) {
    // The operations run from a plain listing through a search to an add, so that they touch
    // different parts of the database; damage that one does not meet may still stop the next.
    const std::vector<std::uint8_t> png(700, 99);
    const std::function<std::optional<HistoryError>()> operations[] = {
        [&]() -> std::optional<HistoryError> {
            auto listed = store.list_items({"", {}, false, {}, 1000, 0});
            if (listed) return std::nullopt;
            return listed.error();
        },
        [&]() -> std::optional<HistoryError> {
            auto found = store.list_items({"harbour", {}, false, {}, 1000, 0});
            if (found) return std::nullopt;
            return found.error();
        },
        [&]() -> std::optional<HistoryError> {
            auto added = store.add_capture(testing::seeded_image(6, 4, 200).view(), png,
                                           testing::capture_at(900000));
            if (added) return std::nullopt;
            return added.error();
        },
    };
    for (const auto& operation : operations) {
        const std::optional<HistoryError> failure = operation();
        if (!failure) continue;
        // The store must recognise the failure as damage, because this report is what leads the
        // next open to recover the library.
        ASSERT_TRUE(store.report_damage(*failure)) << "a failure that is no damage: " << *failure;
        // The first damage ends the run, so nothing more is read from or written to a database
        // already reported as damaged.
        return;
    }
}

TEST(DamagedLibrary, EachKindIsKeptAsItWasAndEveryImageStays) {
    // The kinds range from a file that SQLite cannot read, through single header fields with
    // values it does not accept, to sound databases that are not this library's. The last three
    // leave the file where it is: a newer schema is used as it stands, and a missing or emptied
    // database is only reported because image files are present without rows.
    const DamageKind kinds[] = {
        {"zero-length with images",
         [](const fs::path& root) { fs::resize_file(database_of(root), 0); }, true, Kind::Damaged,
         0},
        {"garbage header",
         [](const fs::path& root) { overwrite(database_of(root), 0, std::string(100, 'x')); }, true,
         Kind::Damaged, 0},
        {"truncated",
         [](const fs::path& root) {
             // Half the file keeps its header but lacks its later pages, so how many rows can be
             // saved depends on where they were stored.
             fs::resize_file(database_of(root), fs::file_size(database_of(root)) / 2);
         },
         true, Kind::Damaged, -1},
        {"garbage in the middle",
         [](const fs::path& root) {
             // Dividing and multiplying by 4096 rounds the middle down to a block boundary. For a
             // file of 86016 bytes, half is 43008, which holds 10 whole blocks, so the write
             // starts at 40960 and spoils one aligned block.
             const std::uintmax_t middle = fs::file_size(database_of(root)) / 2 / 4096 * 4096;
             overwrite(database_of(root), middle, std::string(4096, '\x5a'));
         },
         true, Kind::Damaged, -1},
        {"schema format 9 (bytes 44-47)",
         [](const fs::path& root) {
             // The length has to be given, since the text begins with a zero byte and would
             // otherwise be taken as empty. SQLite stores header numbers with the high byte first,
             // so these four bytes read as 9; in the next case 03 e8 reads as 1000.
             overwrite(database_of(root), 44, std::string("\0\0\0\x09", 4));
         },
         true, Kind::Damaged, 0},
        {"page size 1000 (bytes 16-17)",
         [](const fs::path& root) { overwrite(database_of(root), 16, "\x03\xe8"); }, true,
         Kind::Damaged, 0},
        {"read version 3 (byte 19)",
         [](const fs::path& root) { overwrite(database_of(root), 19, "\x03"); }, true,
         Kind::Damaged, 0},
        {"payload fraction 65 (byte 21)",
         [](const fs::path& root) { overwrite(database_of(root), 21, "\x41"); }, true,
         Kind::Damaged, 0},
        {"a foreign SQLite file",
         [](const fs::path& root) {
             replace_with(root,
                          "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('mine');");
         },
         true, Kind::Foreign, 0},
        {"an older layout", [](const fs::path& root) { replace_with(root, kEarlyLayout); }, true,
         Kind::Foreign, 0},
        {"a newer schema version",
         [](const fs::path& root) {
             // The database keeps its known columns and gains one column and one table, so it must
             // open in place with all 20 rows and no notice.
             run_sql(database_of(root),
                     "UPDATE meta SET value = '2' WHERE key = 'schema_version';"
                     "ALTER TABLE captures ADD COLUMN rating INTEGER; CREATE TABLE future (x);");
         },
         false, std::nullopt, kRows},
        {"missing database with images",
         [](const fs::path& root) { fs::remove(database_of(root)); }, false, Kind::Unlisted, 0},
        {"emptied by another tool",
         [](const fs::path& root) { run_sql(database_of(root), "DELETE FROM captures"); }, false,
         Kind::Unlisted, 0},
    };
    // The column widths here have to match those of the row printed at the end of the loop.
    std::printf("%-32s %7s %6s %11s %10s %5s %8s\n", "kind", "images", "after", "kept equal",
                "notice", "rows", "found");
    for (const DamageKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        mv_core::test::TempDir dir;
        const fs::path root = dir / "library";
        make_library(root, kRows);
        // Without a write-ahead log the database file holds the whole library. Otherwise the
        // damage could be hidden by pages in the log, and comparing this one file would not be
        // enough.
        ASSERT_FALSE(fs::exists(root / "library.db-wal"));
        kind.damage(root);
        const bool existed = fs::exists(database_of(root));
        // The bytes are taken after the damage and before the first open, so they are exactly what
        // the kept file must contain.
        const std::string damaged = existed ? mv_core::test::read_bytes(database_of(root)) : "";
        const std::set<fs::path> images = image_files(root);
        // This also stops the test if the library was not built in full, since a failed ASSERT in
        // the helper does not return from here.
        ASSERT_EQ(images.size(), 2u * kRows);

        // An optional lets the store be closed on its own, which is needed before the library is
        // opened a second time.
        std::optional<HistoryStore> store;
        {
            auto opened = HistoryStore::open(root);
            ASSERT_TRUE(opened) << opened.error();
            store.emplace(std::move(*opened));
        }
        const char* found = "at open";
        // No notice on a file that should have been set aside means that opening did not meet the
        // damage. Kinds whose file stays in place skip this step, because for them a missing
        // notice can be the right result.
        if (!store->notice() && kind.kept) {
            found = "in use";
            // Damage that shows only in use is met there and recovered at
            // the next open.
            use_until_damage_met(*store);
            // The first store is closed before the second open, so the recovery does not work on a
            // file that this process still has in use.
            store.reset();
            auto opened = HistoryStore::open(root);
            ASSERT_TRUE(opened) << opened.error();
            store.emplace(std::move(*opened));
        }
        const std::optional<LibraryNotice> notice = store->notice();
        EXPECT_TRUE(same_notice(notice, kind.notice)) << notice_name(notice);
        bool kept_equal = false;
        if (kind.kept) {
            ASSERT_TRUE(store->damaged_file_kept());
            // This holds for damage met in use as well: working with the store in between must not
            // have changed the file.
            kept_equal = mv_core::test::read_bytes(*store->damaged_file_kept()) == damaged;
            EXPECT_TRUE(kept_equal) << "the kept file is the one found";
        } else {
            EXPECT_FALSE(store->damaged_file_kept());
        }
        auto listed = store->list_items({"", {}, false, {}, 1000, 0});
        ASSERT_TRUE(listed) << listed.error();
        const int rows = static_cast<int>(listed->size());
        if (kind.rows >= 0) {
            EXPECT_EQ(rows, kind.rows);
        } else {
            // How many rows survive depends on which pages were hit, so only an upper limit can be
            // given. The count is taken before the add below, which would make it one more.
            EXPECT_LE(rows, kRows);
        }
        std::size_t left = 0;
        // Only the files seen before the open are counted, so anything the store has written since
        // cannot hide a loss.
        for (const fs::path& image : images) left += fs::exists(image) ? 1 : 0;
        EXPECT_EQ(left, images.size()) << "no image file is lost";

        // The fresh library takes captures, and the user is told only once.
        const std::vector<std::uint8_t> png(700, 42);
        auto added = store->add_capture(testing::seeded_image(6, 4, 250).view(), png,
                                        testing::capture_at(990000));
        EXPECT_TRUE(added) << added.error();
        store.reset();
        auto again = HistoryStore::open(root);
        // The second open finds the same folder, with the old images still there and still without
        // rows in several kinds, and must stay silent.
        ASSERT_TRUE(again) << again.error();
        EXPECT_FALSE(again->notice()) << notice_name(again->notice());
        std::printf("%-32s %7zu %6zu %11s %10s %5d %8s\n", kind.name, images.size(), left,
                    kind.kept ? (kept_equal ? "yes" : "NO") : "-", notice_name(notice), rows,
                    kind.kept ? found : "-");
    }
}

TEST(DamagedLibrary, DamageMetInUseCarriesTheReadableRowsOver) {
    mv_core::test::TempDir dir;
    const fs::path root = dir / "library";
    make_library(root, kRows);
    {
        auto store = HistoryStore::open(root);
        ASSERT_TRUE(store) << store.error();
        // The file itself is sound and only the report says otherwise. All its rows can therefore
        // be read, which is why the exact count of 20 can be expected after the recovery.
        EXPECT_TRUE(store->report_damage(
            HistoryError::database({SQLITE_CORRUPT, "database disk image is malformed"})));
        // A lock or an unknown id says nothing about the state of the file. If either were
        // accepted as damage, a sound library would be set aside.
        EXPECT_FALSE(store->report_damage(HistoryError::database({SQLITE_BUSY, "locked"})));
        EXPECT_FALSE(store->report_damage(HistoryError::not_found()));
    }
    // The recovery happens here and not in the report, so the first store had to be closed by the
    // end of the block above.
    auto recovered = HistoryStore::open(root);
    ASSERT_TRUE(recovered) << recovered.error();
    ASSERT_TRUE(recovered->notice());
    EXPECT_EQ(recovered->notice()->kind, Kind::Recovered);
    // The tags run from harbour trip 0 to harbour trip 19, so exactly one capture matches; 17
    // holds the digit but not the word 7.
    auto listed = recovered->list_items({"harbour trip 7", {}, false, {}, 0, 0});
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 1u) << "the rows and their search index came over";
    EXPECT_TRUE(fs::exists(*recovered->item_file_path(listed->front())));
    auto all = recovered->list_items({"", {}, false, {}, 1000, 0});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), std::size_t{kRows});
}

TEST(DamagedLibrary, EachDamageIsKeptUnderTheNextFreeName) {
    mv_core::test::TempDir dir;
    const fs::path root = dir / "library";
    fs::create_directories(root);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        // Each pass overwrites the fresh library left by the pass before, with a letter of its
        // own, so every kept file can be traced to its pass.
        mv_core::test::write_bytes(root / "library.db", std::string(512, char('a' + n)));
        auto store = HistoryStore::open(root);
        ASSERT_TRUE(store) << store.error();
        ASSERT_TRUE(store->damaged_file_kept());
        EXPECT_EQ(store->damaged_file_kept()->filename().string(),
                  "library.db.damaged-" + std::to_string(n));
    }
    // The file kept second still holds its own letter after the third pass, so a later damage did
    // not replace an earlier copy.
    EXPECT_EQ(mv_core::test::read_bytes(root / "library.db.damaged-1"), std::string(512, 'b'));
    auto again = HistoryStore::open(root);
    ASSERT_TRUE(again) << again.error();
    EXPECT_FALSE(again->damaged_file_kept()) << "the fresh library is sound";
}

TEST(DamagedLibrary, AFreshLibraryWithoutImagesIsNoDamage) {
    const struct {
        const char* name;
        std::optional<std::string> database;
    } cases[] = {{"missing", std::nullopt}, {"zero-length", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mv_core::test::TempDir dir;
        const fs::path root = dir / "library";
        fs::create_directories(root);
        // No value leaves the file missing, while an empty text creates a file of length zero. The
        // same two states do raise a notice in the table above, where image files lie in the
        // folder.
        if (c.database) mv_core::test::write_bytes(root / "library.db", *c.database);
        auto store = HistoryStore::open(root);
        ASSERT_TRUE(store) << store.error();
        EXPECT_FALSE(store->notice());
    }
}

// A backup restored over a newer library names only its own rows; the
// images of the newer captures stay in the folder for the user.
TEST(DamagedLibrary, ARestoredOlderBackupKeepsTheNewerImages) {
    mv_core::test::TempDir dir;
    const fs::path root = dir / "library";
    make_library(root, 5);
    // No store is open at this point, so copying the single database file gives a complete backup.
    fs::copy_file(database_of(root), dir / "backup.db");
    {
        auto store = HistoryStore::open(root);
        ASSERT_TRUE(store);
        for (std::uint8_t seed = 100; seed < 103; ++seed) {
            const std::vector<std::uint8_t> png(700, seed);
            ASSERT_TRUE(store->add_capture(testing::seeded_image(6, 4, seed).view(), png,
                                           testing::capture_at(seed * 100000)));
        }
    }
    const std::set<fs::path> images = image_files(root);
    // Five captures from the start and three added since the backup, with two files each, make 16.
    ASSERT_EQ(images.size(), 16u);
    mv_core::test::write_bytes(database_of(root), mv_core::test::read_bytes(dir / "backup.db"));
    auto restored = HistoryStore::open(root);
    ASSERT_TRUE(restored) << restored.error();
    // Six of the files now have no row, but the library still lists five captures, and that is not
    // reported as unlisted.
    EXPECT_FALSE(restored->notice());
    EXPECT_EQ(restored->list_items({})->size(), 5u);
    // Even with the largest possible value the sweep must not take images that merely lack a row.
    EXPECT_TRUE(restored->sweep_pending_files(std::numeric_limits<std::int64_t>::max()));
    EXPECT_EQ(image_files(root), images);
}

// A lock held elsewhere is waited for and then failed, never taken for damage.
TEST(DamagedLibrary, ALockHeldByAnotherProgramLeavesTheFileAlone) {
    mv_core::test::TempDir dir;
    const fs::path root = dir / "library";
    make_library(root, 3);
    const std::string before = mv_core::test::read_bytes(database_of(root));
    {
        auto other =
            sqlite::Connection::open(*utf8_from_path(database_of(root)), SQLITE_OPEN_READWRITE);
        ASSERT_TRUE(other);
        // In write-ahead mode an exclusive transaction alone would still let others read. With the
        // exclusive locking mode the connection shuts them out altogether, so the open below
        // cannot get in.
        ASSERT_TRUE(other->execute("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE"));
        auto blocked = HistoryStore::open(root);
        ASSERT_FALSE(blocked);
        ASSERT_TRUE(blocked.error().database_error()) << blocked.error();
        // SQLite may return an extended code, whose low byte is the primary one: 261 & 0xff is 5,
        // which is SQLITE_BUSY.
        EXPECT_EQ(blocked.error().database_error()->code & 0xff, SQLITE_BUSY) << blocked.error();
        EXPECT_EQ(mv_core::test::read_bytes(database_of(root)), before);
        EXPECT_FALSE(fs::exists(root / "library.db.damaged-0"));
    }
    // The other connection ended with the block above and its lock went with it, so the same file
    // now opens with its three rows.
    auto store = HistoryStore::open(root);
    ASSERT_TRUE(store) << store.error();
    EXPECT_FALSE(store->notice());
    EXPECT_EQ(store->list_items({})->size(), 3u);
}

}  // namespace
}  // namespace mv_history::store
