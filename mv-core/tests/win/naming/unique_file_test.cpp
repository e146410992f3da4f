// Unique files on the Windows file system: names that differ only in case,
// files held open elsewhere and device names.
#include "mv-core/src/naming/unique_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "mv-core/tests/win/files/temp_folder.h"

namespace mv_core::naming {
namespace {

class UniqueFileOnWindows : public test::TempFolderTest {};

// Windows matches names without regard to case, so SHOT.PNG already takes Shot.png and the first
// number is added, in the case asked for.
TEST_F(UniqueFileOnWindows, ANameTakenInAnotherCaseIsNotReplaced) {
    put("SHOT.PNG", "first");
    auto created = create_unique_file(folder_, "Shot", "png", ConflictPolicy::Increment, 0);
    ASSERT_TRUE(created) << created.error().display();
    EXPECT_EQ(created->path, at("Shot_1.png"));
    EXPECT_EQ(content("SHOT.PNG"), "first");
}

TEST_F(UniqueFileOnWindows, AFileHeldOpenElsewhereIsNotReplaced) {
    put("Shot.png", "held");
    // Sharing everything means that this handle itself would not stop a write or a delete, so the
    // file's survival depends on create_unique_file.
    HANDLE held = CreateFileW(wide(at("Shot.png")).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    auto created = create_unique_file(folder_, "Shot", "png", ConflictPolicy::Timestamp, 45);
    // Closed before the assertions, so a failed one cannot leave the file open when TearDown
    // deletes it.
    CloseHandle(held);
    ASSERT_TRUE(created) << created.error().display();
    // The last argument, 45, is padded to three digits.
    EXPECT_EQ(created->path, at("Shot_045.png"));
    EXPECT_EQ(content("Shot.png"), "held");
}

TEST_F(UniqueFileOnWindows, ADeviceNameBecomesAPlainFile) {
    auto created = create_unique_file(folder_, "nul", "txt", ConflictPolicy::Increment, 0);
    ASSERT_TRUE(created) << created.error().display();
    // Windows takes nul for a device even with an extension; the underscore in front makes it an
    // ordinary name.
    EXPECT_EQ(created->path, at("_nul.txt"));
    const std::string text = "kept";
    ASSERT_TRUE(
        created->file.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    // Must come before content(), whose open does not share writing and would fail while this
    // handle can write.
    ASSERT_TRUE(created->file.close());
    EXPECT_EQ(content("_nul.txt"), "kept");
}

}  // namespace
}  // namespace mv_core::naming
