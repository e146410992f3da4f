/*
 * Saves one prepared capture record with save_capture_in into a real temporary folder, then looks
 * at the file names, the bytes on disk and the path the record remembers. The fixture's record and
 * output settings are shared by the cases of a test, and the pattern "Shot_{mode}" gives
 * "Shot_region" for its region source. A save that works must return the same path it puts in the
 * record. One that fails must answer with a Save error and leave the folder's contents and the
 * record's path as they were.
 */
#include "app/src/capture/save_capture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "app/src/capture/view_values.h"
#include "mv-core/src/files/utf8_path.h"

namespace mirvane_lib::capture {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh folder with a name outside ASCII, removed afterwards.
class SaveCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root_ = fs::temp_directory_path() /
                mv_core::files::path_from_utf8("mv-save-J\xc3\xbcrgen-" + std::to_string(random()));
        fs::create_directories(root_);
        record_.png = Bytes(100000);
        // The bytes are a pattern, not a real PNG. i * 7 alone repeats every 256 bytes, and i /
        // 251 shifts it, so a lost or repeated block shows up in the comparison. Byte 251 is 1757
        // + 1 = 1758, which is stored as 222.
        for (std::size_t i = 0; i < record_.png.size(); ++i) {
            record_.png[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        }
        record_.source = CaptureSource::region();
        record_.width = 640;
        record_.height = 480;
        // The last number, 45, is what the Timestamp policy appends, padded to three digits as
        // "_045".
        record_.time = {2025, 3, 7, 9, 5, 1, 45};
        output_.file_pattern = "Shot_{mode}";
    }
    // Also called between the cases of the first test, so it must work more than once. The
    // error_code overload keeps a failed removal from throwing.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::set<std::string> names(const fs::path& folder) const {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder)) {
            out.insert(path_display_text(entry.path().filename()));
        }
        return out;
    }
    static Bytes contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary stream closes at the end of the statement, so the five bytes are on disk
    // before a save looks at the folder.
    void put_file(const std::string& name) const { std::ofstream(root_ / name) << "taken"; }

    fs::path root_;
    CaptureRecord record_;
    mv_core::config::Output output_;
};

TEST_F(SaveCaptureTest, TakesTheNextFreeNameByTheConflictPolicy) {
    using mv_core::config::ConflictPolicy;
    const struct {
        ConflictPolicy policy;
        std::vector<std::string> taken;
        std::string expected;
    } cases[] = {
        {ConflictPolicy::Increment, {}, "Shot_region.png"},
        {ConflictPolicy::Increment, {"Shot_region.png"}, "Shot_region_1.png"},
        {ConflictPolicy::Increment, {"Shot_region.png", "Shot_region_1.png"}, "Shot_region_2.png"},
        {ConflictPolicy::Timestamp, {"Shot_region.png"}, "Shot_region_045.png"},
        {ConflictPolicy::Timestamp,
         {"Shot_region.png", "Shot_region_045.png"},
         "Shot_region_045_1.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Files of the case before would shift the next name: the first case leaves a
        // Shot_region.png, which would turn the expected name of a repeat into Shot_region_1.png.
        TearDown();
        fs::create_directories(root_);
        for (const auto& name : c.taken) put_file(name);
        output_.conflict = c.policy;

        auto saved = save_capture_in(root_, output_, record_);
        ASSERT_TRUE(saved) << saved.error();
        EXPECT_EQ(path_display_text(saved->filename()), c.expected);
        EXPECT_EQ(record_.saved_path_copy(), *saved);
        EXPECT_EQ(contents(*saved), record_.png);
        // A taken name must be passed over, not overwritten, so the old files still hold their
        // five bytes.
        for (const auto& name : c.taken)
            EXPECT_EQ(contents(root_ / name), Bytes({'t', 'a', 'k', 'e', 'n'}));
    }
}

TEST_F(SaveCaptureTest, SavingTwiceKeepsBothFilesAndPointsAtTheSecond) {
    // Neither level exists yet, so the first save has to create both.
    const fs::path folder = root_ / "new" / "deeper";
    auto first = save_capture_in(folder, output_, record_);
    ASSERT_TRUE(first) << first.error();
    auto second = save_capture_in(folder, output_, record_);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(names(folder), (std::set<std::string>{"Shot_region.png", "Shot_region_1.png"}));
    EXPECT_EQ(record_.saved_path_copy(), *second);
    EXPECT_EQ(contents(*first), record_.png);
    EXPECT_EQ(contents(*second), record_.png);
}

TEST_F(SaveCaptureTest, AWriteOrFlushThatFailsLeavesNoFileAndTheRecordAsItWas) {
    const fs::path earlier = mv_core::files::path_from_utf8("C:\\earlier\\kept.png");
    // A path set beforehand shows whether a failed save clears or replaces it.
    record_.set_saved_path(earlier);
    using mv_core::IoError;
    using mv_core::IoErrorKind;
    // Really writes the first 50000 of the 100000 bytes before it reports a full disk, so there is
    // a partial file to clean up.
    const auto half_then_full =
        [](mv_core::files::OutputFile& file,
           std::span<const std::uint8_t> bytes) -> mv_core::Status<IoError> {
        if (auto written = file.write(bytes.first(bytes.size() / 2)); !written) return written;
        return IoError::custom(IoErrorKind::StorageFull, "There is not enough space on the disk.");
    };
    // Paired with the system's write step, so the error comes only after all bytes were handed
    // over.
    const auto written_then_unflushed = [](const fs::path&) -> mv_core::Status<IoError> {
        return IoError::custom(IoErrorKind::Other, "The request could not be performed.");
    };
    const struct {
        const char* what;
        SaveFileSteps steps;
        const char* text;
    } cases[] = {
        {"write", {half_then_full, system_file_steps().flush}, "There is not enough space"},
        {"flush", {system_file_steps().write, written_then_unflushed}, "could not be performed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto saved = save_capture_in(root_, output_, record_, c.steps);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().kind(), mv_core::ErrorKind::Save);
        const std::string display = saved.error().display();
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(display.rfind("could not save file: ", 0), 0u) << display;
        EXPECT_NE(display.find("Shot_region.png: "), std::string::npos) << display;
        EXPECT_NE(display.find(c.text), std::string::npos) << display;
        EXPECT_TRUE(names(root_).empty());
        EXPECT_EQ(record_.saved_path_copy(), earlier);
    }
}

TEST_F(SaveCaptureTest, AFolderThatCannotBeMadeWritesNothing) {
    // A regular file stands where a parent folder is needed, which makes creating "inside" fail.
    put_file("occupied");
    auto saved = save_capture_in(root_ / "occupied" / "inside", output_, record_);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind(), mv_core::ErrorKind::Save);
    EXPECT_EQ(names(root_), std::set<std::string>{"occupied"});
    EXPECT_FALSE(record_.saved_path_copy());
}

}  // namespace
}  // namespace mirvane_lib::capture
