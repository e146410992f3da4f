/*
 * Checks that replacing a file is all or nothing: afterwards the target holds either the full new
 * bytes or the untouched old ones, and the attempt adds no other file to the folder. The tests use
 * real files in a temporary folder and inject failures by swapping single functions in
 * ReplaceSteps.
 */
#include "mv-core/src/files/write_replacing.h"

#include <gtest/gtest.h>

#include <string>

#include "mv-core/tests/temp_dir.h"

namespace mv_core::files {
namespace {

using mv_core::IoError;
using mv_core::IoErrorKind;
using mv_core::Status;

// Only views the text, so the characters must outlive the span; the literals passed here do.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Counts direct children only, folders included; the default-constructed iterator marks the end of
// the listing.
std::size_t entries_in(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

TEST(WriteReplacing, CreatesOrReplacesTheFileAndLeavesNothingElse) {
    mv_core::test::TempDir dir;
    const auto target = dir / "shot.png";
    ASSERT_TRUE(write_replacing(target, bytes_of("first")));
    EXPECT_EQ(mv_core::test::read_bytes(target), "first");
    ASSERT_TRUE(write_replacing(target, bytes_of("second, longer")));
    EXPECT_EQ(mv_core::test::read_bytes(target), "second, longer");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(WriteReplacing, AFailureAtAnyStepKeepsTheOldFileWhole) {
    const IoError full = IoError::custom(IoErrorKind::StorageFull, "disk full");
    // Each case replaces one step with a failing one and keeps the system's other two. The lambdas
    // hold full by reference, so it has to be declared before the table.
    const struct {
        const char* step;
        ReplaceSteps steps;
    } cases[] = {
        {"write half",
         {[&](mv_core::files::OutputFile& file,
              std::span<const std::uint8_t> bytes) -> Status<IoError> {
              (void)file.write(bytes.first(bytes.size() / 2));
              // Six of the 13 bytes have been handed to the file when the error is returned, so
              // there is partial output to clean up.
              return full;
          },
          system_replace_steps().flush, system_replace_steps().replace}},
        {"flush",
         {system_replace_steps().write,
          [&](const std::filesystem::path&) -> Status<IoError> { return full; },
          system_replace_steps().replace}},
        {"replace",
         {system_replace_steps().write, system_replace_steps().flush,
          [&](const std::filesystem::path&, const std::filesystem::path&) -> Status<IoError> {
              return full;
          }}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        mv_core::test::TempDir dir;
        const auto target = dir / "shot.png";
        mv_core::test::write_bytes(target, "the old picture");
        const auto written = write_replacing(target, bytes_of("a new picture"), c.steps);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().kind(), IoErrorKind::StorageFull);
        EXPECT_EQ(mv_core::test::read_bytes(target), "the old picture");
        // The target alone remains, so whatever the attempt created is gone again.
        EXPECT_EQ(entries_in(dir.path()), 1u);
    }
}

TEST(WriteReplacing, StepsAroundLeftoversOfAnEarlierCrash) {
    mv_core::test::TempDir dir;
    const auto target = dir / "shot.png";
    // The leftover must be neither overwritten nor removed, yet the write has to succeed beside
    // it.
    mv_core::test::write_bytes(dir / "shot.png.partial-1", "leftover");
    ASSERT_TRUE(write_replacing(target, bytes_of("new")));
    EXPECT_EQ(mv_core::test::read_bytes(target), "new");
    EXPECT_EQ(mv_core::test::read_bytes(dir / "shot.png.partial-1"), "leftover");
}

TEST(WriteReplacing, AMissingFolderFailsWithoutCreatingIt) {
    mv_core::test::TempDir dir;
    EXPECT_FALSE(write_replacing(dir / "missing" / "shot.png", bytes_of("x")));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace mv_core::files
