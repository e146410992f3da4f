// A process killed while it stores captures must leave a sound library:
// the database passes its integrity check, no row lacks its files, and the
// sweep of unfinished adds leaves no file that no row names.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <limits>
#include <random>
#include <set>
#include <thread>

#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

constexpr int kKills = 20;
constexpr int kInsertsPerChild = 1000;

[[noreturn]] void store_captures(const std::filesystem::path& root, int run) {
    auto store = HistoryStore::open(root);
    if (!store) _exit(2);
    for (int i = 0; i < kInsertsPerChild; ++i) {
        const auto image = testing::seeded_image(16, 9, std::uint8_t(i));
        const std::vector<std::uint8_t> png(2000, std::uint8_t(i));
        auto added = store->add_capture(image.view(), png,
                                        testing::capture_at(std::int64_t{run} * 100000 + i));
        if (!added) _exit(3);
        // Retention deletes too, so the kill also lands inside deletions.
        if (i % 50 == 49 && !store->enforce_retention(100)) _exit(4);
    }
    _exit(0);
}

TEST(KilledProcess, LeavesASoundLibraryWhereverItIsKilled) {
    mv_core::test::TempDir dir;
    const std::filesystem::path root = dir / "library";
    ASSERT_TRUE(HistoryStore::open(root));
    std::mt19937 random(20240305);
    for (int run = 0; run < kKills; ++run) {
        SCOPED_TRACE(run);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) store_captures(root, run);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 300));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        auto store = HistoryStore::open(root);
        ASSERT_TRUE(store) << store.error();
        auto check = store->connection().prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check && *check->step());
        EXPECT_EQ(*check->text(0), "ok");
        auto items = store->list_items({"", {}, false, {}, 1000, 0});
        ASSERT_TRUE(items) << items.error();
        std::set<std::filesystem::path> named;
        for (const HistoryItem& item : *items) {
            EXPECT_TRUE(std::filesystem::exists(*store->item_file_path(item))) << item.file_rel;
            EXPECT_TRUE(std::filesystem::exists(*store->item_thumb_path(item))) << item.thumb_rel;
            named.insert(store->item_file_path(item)->lexically_normal());
            named.insert(store->item_thumb_path(item)->lexically_normal());
        }
        // The killed add is long over: its record may be swept at once.
        ASSERT_TRUE(store->sweep_pending_files(std::numeric_limits<std::int64_t>::max()));
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "items")) {
            if (!entry.is_regular_file()) continue;
            EXPECT_TRUE(named.count(entry.path().lexically_normal())) << "left " << entry.path();
        }
    }
}

}  // namespace
}  // namespace mv_history::store
