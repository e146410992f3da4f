// Opening sweeps the files of adds that never finished, which each add
// records before it writes them, and nothing else: a file no row names but
// no record names either may be the user's and stays.
#include <gtest/gtest.h>

#include <limits>

#include "mv-history/src/store/paths.h"
#include "mv-history/src/store/pending_files.h"
#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

namespace fs = std::filesystem;
using testing::StoreTest;

constexpr std::int64_t kMinuteMs = 60 * 1000;
// The latest time there is, so a sweep given it cannot spare a record for being too recent.
constexpr std::int64_t kSweepAll = std::numeric_limits<std::int64_t>::max();

// Creates the folders first, then dates the file a day back. A file that survives a sweep
// therefore does so because of its record or the lack of one, not because it looks new.
fs::path put_file(const fs::path& root, const std::string& relative) {
    const fs::path path = join_relative(root, relative);
    fs::create_directories(path.parent_path());
    mv_core::test::write_bytes(path, "left over");
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24));
    return path;
}

std::size_t file_count(const fs::path& folder) {
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // The iterator also yields the dated folders, which must not count.
        files += entry.is_regular_file() ? 1 : 0;
    }
    return files;
}

TEST_F(StoreTest, OpeningSweepsOnlyTheFilesOfUnfinishedAdds) {
    const AddCaptureResult kept = add(1, 1000);
    const std::int64_t now = now_unix_ms();
    // Each case changes one thing against the first, which is removed: a start one minute ago
    // instead of sixty, no record at all, or a row that names the file. The age limit for sweeping
    // must therefore lie between one and sixty minutes.
    const struct {
        const char* name;
        std::string file;  // the image; its thumbnail is recorded beside it
        bool recorded;
        std::int64_t started_ms;
        bool removed;
    } cases[] = {
        {"unfinished an hour ago", "items/202403/20240305/9_a.png", true, now - 60 * kMinuteMs,
         true},
        {"maybe still running", "items/202403/20240305/8_b.png", true, now - kMinuteMs, false},
        {"no record: the user's", "items/202403/20240305/7_c.png", false, 0, false},
        {"recorded, but a row names it", kept.item.file_rel, true, now - 60 * kMinuteMs, false},
    };
    std::vector<fs::path> paths;
    for (const auto& c : cases) {
        // Cuts the four characters of ".png": 9_a.png becomes 9_a.thumb.png.
        const std::string thumb = c.file.substr(0, c.file.size() - 4) + ".thumb.png";
        // The files of the kept capture were already written by add(), so only their path is
        // looked up.
        if (c.file != kept.item.file_rel) {
            paths.push_back(put_file(root(), c.file));
            put_file(root(), thumb);
        } else {
            paths.push_back(*store().item_file_path(kept.item));
        }
        if (c.recorded) {
            // The record for the kept capture carries the creation time of its row; for the others
            // any value will do.
            const std::int64_t created = c.file == kept.item.file_rel ? kept.item.created_ms : 9;
            ASSERT_TRUE(
                record_pending_files(store().connection(), created, c.file, thumb, c.started_ms));
        }
    }
    // A record that would leave the library names nothing of ours.
    const fs::path outside = dir_ / "outside.png";
    mv_core::test::write_bytes(outside, "not ours");
    // Seen from the library folder, ../outside.png is the file just written in dir_. The record is
    // an hour old, so its age alone would not protect the file.
    ASSERT_TRUE(record_pending_files(store().connection(), 1, "../outside.png", "../outside.png",
                                     now - 60 * kMinuteMs));
    // Closes the first store, so that the open below is the only one on the library and does the
    // sweeping.
    store_.reset();

    auto reopened = HistoryStore::open(root());
    ASSERT_TRUE(reopened) << reopened.error();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(fs::exists(paths[i]), !cases[i].removed);
    }
    EXPECT_TRUE(fs::exists(outside));
    // The record of the kept capture named a thumbnail too, and that must survive along with the
    // image.
    EXPECT_TRUE(fs::exists(*reopened->item_thumb_path(kept.item)));
    // Four records went in. Those of the kept capture and of the outside path are dropped although
    // their files stay; the one started a minute ago remains.
    auto left = sqlite::query_integer(reopened->connection(), "SELECT COUNT(*) FROM pending_files");
    EXPECT_EQ(*left, 1) << "only the record of the add that may still run stays";
}

TEST_F(StoreTest, AFinishedAddLeavesNoRecordAndAFailedOneNoFile) {
    add(1, 1000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_files"), 0);
    // The insert fails after both files were written: they go with the record.
    execute("CREATE TRIGGER refuse BEFORE INSERT ON captures BEGIN SELECT RAISE(ABORT, 'no'); END");
    const std::vector<std::uint8_t> png{1, 2};
    auto failed =
        store().add_capture(testing::seeded_image(4, 3, 2).view(), png, testing::capture_at(2000));
    ASSERT_FALSE(failed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_files"), 0);
    // The two files are the image and thumbnail of the first add. Four would mean that the failed
    // add left its own behind.
    EXPECT_EQ(file_count(root() / "items"), 2u);
}

TEST_F(StoreTest, SweepCountsWhatItRemoved) {
    put_file(root(), "items/202401/20240101/1_a.png");
    put_file(root(), "items/202401/20240101/1_a.thumb.png");
    // One record covers both files, and a start time of 0 makes it as old as can be.
    ASSERT_TRUE(record_pending_files(store().connection(), 1, "items/202401/20240101/1_a.png",
                                     "items/202401/20240101/1_a.thumb.png", 0));
    auto removed = store().sweep_pending_files(kSweepAll);
    ASSERT_TRUE(removed) << removed.error();
    // The count is of files, not records: one record, two files.
    EXPECT_EQ(*removed, 2u);
    // The first sweep also took the record, so a second finds nothing and reports 0 rather than an
    // error.
    auto again = store().sweep_pending_files(kSweepAll);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, 0u);
}

// Two programs on one library: each add is seen by the other, and neither
// open sweeps what the other is writing.
TEST(HistoryStoreWriters, TwoWritersKeepEachOthersCaptures) {
    // Declared before both stores, so the folder outlives them.
    mv_core::test::TempDir dir;
    const fs::path root = dir / "library";
    auto first = HistoryStore::open(root);
    ASSERT_TRUE(first) << first.error();
    // Stands in for an add that has written its record but not yet its row. It must be in place
    // before the second open, which is the one that could sweep it.
    ASSERT_TRUE(record_pending_files(first->connection(), 5, "items/202403/20240305/5_run.png",
                                     "items/202403/20240305/5_run.thumb.png", now_unix_ms()));
    // put_file dates this file a day back, so only the fresh start time in the record can save it.
    const fs::path running = put_file(root, "items/202403/20240305/5_run.png");
    auto second = HistoryStore::open(root);
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE(fs::exists(running)) << "an add in progress elsewhere is left alone";
    for (std::uint8_t seed = 1; seed <= 6; ++seed) {
        // Odd seeds go to the first store and even ones to the second, three captures each, taking
        // turns.
        HistoryStore& writer = seed % 2 ? *first : *second;
        const std::vector<std::uint8_t> png{1, 2, 3};
        auto added = writer.add_capture(testing::seeded_image(4, 3, seed).view(), png,
                                        testing::capture_at(seed * 1000));
        ASSERT_TRUE(added) << added.error();
    }
    for (HistoryStore* store : {&*first, &*second}) {
        auto items = store->list_items({});
        ASSERT_TRUE(items) << items.error();
        // Six and not seven: the file of the running add has no row and is not listed.
        EXPECT_EQ(items->size(), 6u);
        for (const HistoryItem& item : *items) {
            EXPECT_TRUE(fs::exists(*store->item_file_path(item)));
            EXPECT_TRUE(fs::exists(*store->item_thumb_path(item)));
        }
    }
}

}  // namespace
}  // namespace mv_history::store
