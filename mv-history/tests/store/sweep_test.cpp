// Files that no row names (left by a killed or failed add) are removed when
// the library opens, unless they are young enough to belong to a running add.
#include <gtest/gtest.h>

#include "mv-history/src/store/paths.h"
#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

namespace fs = std::filesystem;
using testing::StoreTest;

fs::path put_file(const fs::path& root, const std::string& relative, std::chrono::minutes age) {
    const fs::path path = join_relative(root, relative);
    fs::create_directories(path.parent_path());
    mv_core::test::write_bytes(path, "left over");
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    return path;
}

TEST_F(StoreTest, OpeningSweepsOldFilesThatNoRowNames) {
    const AddCaptureResult kept = add(1, 1000);
    // The stored files are old too: their row keeps them.
    for (const auto& path :
         {*store().item_file_path(kept.item), *store().item_thumb_path(kept.item)}) {
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24));
    }
    const struct {
        const char* relative;
        std::chrono::minutes age;
        bool removed;
    } cases[] = {
        {"items/202403/20240305/9_orphan.png", std::chrono::minutes(60), true},
        {"items/202403/20240305/9_orphan.thumb.png", std::chrono::minutes(60), true},
        {"items/202403/20240305/8_running.png", std::chrono::minutes(1), false},
        {"items/202403/20240305/notes.txt", std::chrono::minutes(60), false},
        {"items/stray.png", std::chrono::minutes(60), false},
    };
    std::vector<fs::path> paths;
    for (const auto& c : cases) paths.push_back(put_file(root(), c.relative, c.age));
    store_.reset();

    auto reopened = HistoryStore::open(root());
    ASSERT_TRUE(reopened) << reopened.error();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].relative);
        EXPECT_EQ(fs::exists(paths[i]), !cases[i].removed);
    }
    EXPECT_TRUE(fs::exists(*reopened->item_file_path(kept.item)));
    EXPECT_TRUE(fs::exists(*reopened->item_thumb_path(kept.item)));
}

TEST_F(StoreTest, SweepCountsWhatItRemoved) {
    put_file(root(), "items/202401/20240101/1_a.png", std::chrono::minutes(30));
    put_file(root(), "items/202401/20240101/1_a.thumb.png", std::chrono::minutes(30));
    auto removed = store().sweep_unnamed_files(fs::file_time_type::clock::now());
    ASSERT_TRUE(removed) << removed.error();
    EXPECT_EQ(*removed, 2u);
    auto again = store().sweep_unnamed_files(fs::file_time_type::clock::now());
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, 0u);
}

}  // namespace
}  // namespace mv_history::store
