// An add that runs out of disk space removes its half-written files.
#include <gtest/gtest.h>

#include "mv-history/tests/store/store_fixture.h"
#include "test-support/src/file_size_limit_posix.h"

namespace mv_history::store {
namespace {

using testing::StoreTest;

TEST_F(StoreTest, AnAddThatRunsOutOfSpaceRemovesItsFiles) {
    const std::vector<std::uint8_t> png(64 * 1024, 7);
    std::optional<HistoryResult<AddCaptureResult>> added;
    // Room in the emptied log for the add's record, none for its image.
    execute("PRAGMA wal_checkpoint(TRUNCATE)");
    {
        const test_support::FileSizeLimit limit(32 * 1024);
        added.emplace(store().add_capture(testing::seeded_image(8, 8, 1).view(), png,
                                          testing::capture_at(1000)));
    }
    ASSERT_FALSE(*added);
    EXPECT_EQ(added->error().kind(), HistoryErrorKind::Io) << added->error();
    EXPECT_EQ(count("SELECT COUNT(*) FROM captures"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_files"), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root() / "items")) {
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
}

}  // namespace
}  // namespace mv_history::store
