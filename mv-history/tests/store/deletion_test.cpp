/*
 * Exercises the ways captures leave the library: deleting one by id, trimming to a limit, and
 * clearing. Each test adds captures through the fixture, marks some as favourites or collection
 * members where protection matters, and then compares the rows with the files on disk. What the
 * tests hold to is that a row and its files go together: a row that cannot be deleted keeps its
 * files, and files go only when no other row names them. Files outside the library folder are left
 * alone in every case.
 */
#include <gtest/gtest.h>

#include "mv-history/src/store/paths.h"
#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

using testing::StoreTest;

// The number of item files on disk.
std::size_t files_under(const std::filesystem::path& folder) {
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // The test for a regular file adds 1 or 0, so folders are not counted.
        files += entry.is_regular_file();
    }
    return files;
}

TEST_F(StoreTest, RetentionKeepsTheNewestOrdinaryCapturesAndEveryProtectedOne) {
    std::vector<std::int64_t> ordinary, favourites, members;
    auto collection = store().create_collection("Keep", 1);
    ASSERT_TRUE(collection);
    // Of 180 captures, the remainder 1 by 9 picks 20 favourites and the remainder 5 by 18 picks 10
    // members, which leaves 150 ordinary ones. The groups cannot overlap, as a number with
    // remainder 5 by 18 also has remainder 5 by 9.
    for (int i = 0; i < 180; ++i) {
        const std::int64_t id = add(std::uint8_t(i), 1000 + i).item.id;
        // Protected captures are spread among the ordinary ones, old and new.
        if (i % 9 == 1) {
            favourites.push_back(id);
            ASSERT_TRUE(store().set_favorite(id, true));
        } else if (i % 18 == 5) {
            members.push_back(id);
        } else {
            ordinary.push_back(id);
        }
    }
    ASSERT_TRUE(store().add_to_collection(*collection, members, 2));
    ASSERT_EQ(favourites.size(), 20u);
    ASSERT_EQ(members.size(), 10u);
    ASSERT_EQ(ordinary.size(), 150u);

    // A limit of 0 means no limit: nothing is deleted, rather than everything.
    EXPECT_EQ(*store().enforce_retention(0), 0u);
    auto deleted = store().enforce_retention(100);
    ASSERT_TRUE(deleted) << deleted.error();
    // The limit counts ordinary captures alone, so 150 - 100 = 50 go. If the 30 protected ones
    // counted towards it, 80 would have to go.
    EXPECT_EQ(*deleted, 50u);
    EXPECT_EQ(*store().enforce_retention(100), 0u);
    for (std::size_t i = 0; i < ordinary.size(); ++i) {
        // The ids were gathered in order of time, so the 50 deleted captures must be the first 50
        // in the list.
        EXPECT_EQ(bool(store().get_item(ordinary[i])), i >= 50) << i;
    }
    for (const std::int64_t id : favourites) EXPECT_TRUE(store().get_item(id));
    for (const std::int64_t id : members) EXPECT_TRUE(store().get_item(id));
    EXPECT_EQ(count("SELECT COUNT(*) FROM captures"), 130);
    // The 100 ordinary and 30 protected captures left have two files each, so the files of the
    // deleted rows are gone as well.
    EXPECT_EQ(files_under(root() / "items"), 2u * 130);
}

TEST_F(StoreTest, RetentionBreaksTiesOnTimeByDeletingTheLowerId) {
    const std::int64_t older = add(1, 500).item.id;
    const std::int64_t newer = add(2, 500).item.id;
    // Both captures have the time 500, so only the id can decide, and the lower one is treated as
    // the older.
    EXPECT_EQ(*store().enforce_retention(1), 1u);
    EXPECT_FALSE(store().get_item(older));
    EXPECT_TRUE(store().get_item(newer));
}

TEST_F(StoreTest, DeletingRemovesRowMembershipsAndFilesButNotTheSavedCopy) {
    const std::int64_t id = add(1, 100).item.id;
    auto collection = store().create_collection("C", 1);
    ASSERT_TRUE(store().add_to_collection(*collection, std::vector<std::int64_t>{id}, 2));
    const std::filesystem::path saved = dir_ / "saved.png";
    mv_core::test::write_bytes(saved, "copy");
    ASSERT_TRUE(store().set_saved_path(id, *utf8_from_path(saved)));
    // The item is copied before the deletion because the checks below need its stored paths, which
    // cannot be fetched once the row is gone.
    const HistoryItem item = *store().get_item(id);

    ASSERT_TRUE(store().delete_item(id));
    EXPECT_FALSE(std::filesystem::exists(*store().item_file_path(item)));
    EXPECT_FALSE(std::filesystem::exists(*store().item_thumb_path(item)));
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(count("SELECT COUNT(*) FROM collection_items"), 0);
    // A second deletion of the same id is an error, not a silent success.
    auto again = store().delete_item(id);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind(), HistoryErrorKind::NotFound);

    // Files removed by hand do not keep the row.
    const HistoryItem lost = add(2, 200).item;
    std::filesystem::remove(*store().item_file_path(lost));
    EXPECT_TRUE(store().delete_item(lost.id));
    EXPECT_FALSE(store().get_item(lost.id));
}

// Rows written before file names were made unique may share their files.
TEST_F(StoreTest, DeletingKeepsFilesThatAnotherRowStillUses) {
    const HistoryItem first = add(1, 100).item;
    const HistoryItem second = add(2, 100).item;
    // The second row is pointed at the first row's files, so two rows now depend on one pair.
    execute("UPDATE captures SET file_rel = '" + first.file_rel + "', thumb_rel = '" +
            first.thumb_rel + "' WHERE id = " + std::to_string(second.id));
    ASSERT_TRUE(store().delete_item(first.id));
    EXPECT_TRUE(std::filesystem::exists(*store().item_file_path(first)));
    EXPECT_TRUE(std::filesystem::exists(*store().item_thumb_path(first)));
    // This deletes the last row that names the shared files, and only now may they go.
    ASSERT_TRUE(store().delete_item(second.id));
    EXPECT_FALSE(std::filesystem::exists(*store().item_file_path(first)));
}

// A stored path that leaves the root is never deleted.
TEST_F(StoreTest, DeletingNeverFollowsAStoredPathOutOfTheRoot) {
    const std::int64_t id = add(1, 100).item.id;
    mv_core::test::write_bytes(dir_ / "victim.txt", "keep me");
    // The library's root lies directly in the test folder, so one step up from it reaches the
    // victim file.
    execute("UPDATE captures SET file_rel = '../victim.txt' WHERE id = " + std::to_string(id));
    // The deletion still succeeds: a path that leaves the root is passed over and does not keep
    // the row.
    ASSERT_TRUE(store().delete_item(id));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "victim.txt"));
}

// When the row cannot be deleted its files must stay, or the library keeps
// a row whose image is gone.
TEST_F(StoreTest, AFailedRowDeleteLeavesTheFiles) {
    const HistoryItem item = add(1, 100).item;
    // The trigger refuses to delete memberships, not captures. It fires for each row deleted, so
    // the capture has to be in a collection for the deletion to fail.
    execute(
        "CREATE TRIGGER no_delete BEFORE DELETE ON collection_items "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto collection = store().create_collection("C", 1);
    ASSERT_TRUE(store().add_to_collection(*collection, std::vector<std::int64_t>{item.id}, 2));
    auto deleted = store().delete_item(item.id);
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error().kind(), HistoryErrorKind::Database);
    EXPECT_TRUE(store().get_item(item.id));  // rolled back with the memberships
    EXPECT_EQ(count("SELECT COUNT(*) FROM collection_items"), 1);
    EXPECT_TRUE(std::filesystem::exists(*store().item_file_path(item)));
    EXPECT_TRUE(std::filesystem::exists(*store().item_thumb_path(item)));
}

TEST_F(StoreTest, ClearingSparesProtectedCapturesUnlessEverythingGoes) {
    // Clearing an empty library is no error and reports 0.
    EXPECT_EQ(*store().clear(ClearScope::Everything), 0u);
    const std::int64_t favourite = add(1, 100).item.id;
    const std::int64_t member = add(2, 200).item.id;
    add(3, 300);
    add(4, 400);
    ASSERT_TRUE(store().set_favorite(favourite, true));
    auto collection = store().create_collection("C", 1);
    // The favourite is protected twice, as a favourite and as a member, and must still count as
    // one capture in the totals below.
    ASSERT_TRUE(
        store().add_to_collection(*collection, std::vector<std::int64_t>{member, favourite}, 2));
    // Only the two captures that are neither favourite nor member go.
    EXPECT_EQ(*store().clear(ClearScope::SpareFavoritesAndMembers), 2u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM captures"), 2);
    EXPECT_EQ(*store().clear(ClearScope::Everything), 2u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM captures"), 0);
    // Clearing everything removes captures and their memberships, but the emptied collection
    // itself stays.
    EXPECT_EQ(count("SELECT COUNT(*) FROM collections"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM collection_items"), 0);
    EXPECT_EQ(files_under(root() / "items"), 0u);
}

}  // namespace
}  // namespace mv_history::store
