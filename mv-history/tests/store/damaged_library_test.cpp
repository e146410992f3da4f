// A library whose database cannot be used is kept under a new name and a
// fresh one started; its images stay where they are.
#include <gtest/gtest.h>

#include <chrono>

#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

namespace fs = std::filesystem;

void write_image_file(const fs::path& root, const std::string& relative) {
    fs::create_directories((root / relative).parent_path());
    mv_core::test::write_bytes(root / relative, "\x89PNG old");
}

TEST(DamagedLibrary, IsKeptAsideAndAFreshLibraryStarts) {
    const std::string garbage(4096, 'x');
    const struct {
        const char* name;
        std::string database;  // the bytes of library.db before opening
        bool images;           // whether items holds image files
        bool kept;
    } cases[] = {
        {"not a database", garbage, false, true},
        {"not a database, with images", garbage, true, true},
        {"emptied, with images", "", true, true},
        {"empty, no images yet", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mv_core::test::TempDir dir;
        const fs::path root = dir / "library";
        fs::create_directories(root / "items");
        mv_core::test::write_bytes(root / "library.db", c.database);
        const std::string image = "items/202403/20240305/1_abc.png";
        if (c.images) write_image_file(root, image);

        auto store = HistoryStore::open(root);
        ASSERT_TRUE(store) << store.error();
        auto listed = store->list_items({});
        ASSERT_TRUE(listed) << listed.error();
        EXPECT_TRUE(listed->empty());
        if (!c.kept) {
            EXPECT_FALSE(store->damaged_file_kept());
            continue;
        }
        ASSERT_TRUE(store->damaged_file_kept());
        EXPECT_EQ(*store->damaged_file_kept(), root / "library.db.damaged-0");
        EXPECT_EQ(mv_core::test::read_bytes(*store->damaged_file_kept()), c.database);
        if (c.images) {
            EXPECT_TRUE(fs::exists(root / image)) << "the old images are never swept";
        }
    }
}

TEST(DamagedLibrary, EachDamageIsKeptUnderTheNextFreeName) {
    mv_core::test::TempDir dir;
    const fs::path root = dir / "library";
    fs::create_directories(root);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        mv_core::test::write_bytes(root / "library.db", std::string(512, char('a' + n)));
        auto store = HistoryStore::open(root);
        ASSERT_TRUE(store) << store.error();
        ASSERT_TRUE(store->damaged_file_kept());
        EXPECT_EQ(store->damaged_file_kept()->filename().string(),
                  "library.db.damaged-" + std::to_string(n));
    }
    EXPECT_EQ(mv_core::test::read_bytes(root / "library.db.damaged-1"), std::string(512, 'b'));
    auto again = HistoryStore::open(root);
    ASSERT_TRUE(again) << again.error();
    EXPECT_FALSE(again->damaged_file_kept()) << "the fresh library is sound";
}

TEST(DamagedLibrary, ItsImagesOutliveLaterStartsWhileTheKeptFileIsThere) {
    // The fresh library names none of the old images, which are older than
    // any add in progress: only the kept file still knows them.
    mv_core::test::TempDir dir;
    const fs::path root = dir / "library";
    const std::string image = "items/202403/20240305/1_abc.png";
    write_image_file(root, image);
    fs::last_write_time(root / image, fs::file_time_type::clock::now() - std::chrono::hours(24));
    mv_core::test::write_bytes(root / "library.db", std::string(4096, 'x'));
    {
        auto damaged = HistoryStore::open(root);
        ASSERT_TRUE(damaged) << damaged.error();
        ASSERT_TRUE(damaged->damaged_file_kept());
    }
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        auto again = HistoryStore::open(root);
        ASSERT_TRUE(again) << again.error();
        EXPECT_FALSE(again->damaged_file_kept());
        EXPECT_TRUE(fs::exists(root / image));
    }

    // Once the kept file is gone, its images are leftovers like any other.
    fs::remove(root / "library.db.damaged-0");
    auto swept = HistoryStore::open(root);
    ASSERT_TRUE(swept) << swept.error();
    EXPECT_FALSE(fs::exists(root / image));
}

}  // namespace
}  // namespace mv_history::store
