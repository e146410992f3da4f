/*
 * Checks against real files that create_unique_file finds a free name, makes the folders it needs
 * and leaves existing files alone. The fixture gives each test an empty folder and removes it
 * afterwards. Tests set the scene with put(), call create() for a name or an error text, and look
 * at the result through content() and names(). Tests that need the open file or the error itself
 * call create_unique_file directly. The last test goes one level lower, to create_new, and looks
 * after its own folder.
 */
#include "mv-core/src/naming/unique_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

namespace mv_core::naming {
namespace {

namespace fs = std::filesystem;

// A fresh folder name under the temporary folder, its own for each run: test
// runs of several checkouts may share the machine.
fs::path unique_temp_folder(const std::string& name) {
    // Drawn once per process, so all folders of one run share the suffix, and the test's name
    // keeps them apart.
    static const std::string run = std::to_string(std::random_device{}());
    // A u8 literal is read as UTF-8 by fs::path, whereas a plain string would go through the
    // system's code page on Windows.
    return fs::temp_directory_path() / fs::path(u8"mirvane-unique-file-\u00e9") /
           (name + "-" + run);
}

// A fresh folder per test, with a non-ASCII name to show that paths keep
// their UTF-8 on every system.
class CreateUniqueFile : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = unique_temp_folder(info->name());
        fs::create_directories(root_);
    }
    void TearDown() override {
        // With an error code remove_all reports a failure instead of throwing, so a file that
        // cannot be deleted does not fail the test.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // The code under test takes UTF-8 in a std::string, so the char8_t text is copied over byte by
    // byte.
    std::string folder() const {
        const std::u8string text = root_.u8string();
        return std::string(text.begin(), text.end());
    }
    // The way back from folder(): the bytes are marked as UTF-8 again before they become a path.
    static fs::path from_utf8(const std::string& text) {
        return fs::path(std::u8string(text.begin(), text.end()));
    }
    void put(const std::string& name, const std::string& content = "old") const {
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before the next call. An existing file of that name is overwritten.
        std::ofstream(root_ / from_utf8(name), std::ios::binary) << content;
    }
    std::string content(const std::string& name) const {
        // A file that cannot be opened reads as empty, so an empty result alone does not prove
        // that the file exists.
        std::ifstream in(root_ / from_utf8(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Lists subfolders as well as files. The set hides the order of the directory listing, which
    // is unspecified.
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(root_)) {
            const std::u8string name = entry.path().filename().u8string();
            out.emplace(name.begin(), name.end());
        }
        return out;
    }
    // Creates and closes one file; its name, or the error's display text.
    std::string create(std::string_view stem, std::string_view extension,
                       ConflictPolicy policy = ConflictPolicy::Increment,
                       std::uint16_t millisecond = 45) const {
        // The open file belongs to this local, so it is closed on return, while the empty file
        // stays and takes the name for the next call.
        auto created = create_unique_file(folder(), stem, extension, policy, millisecond);
        if (!created) return created.error().display();
        EXPECT_TRUE(created->file.is_open());
        const std::u8string name = from_utf8(created->path).filename().u8string();
        return std::string(name.begin(), name.end());
    }

    fs::path root_;
};

// The search starts from the plain name on each call and takes the first gap: with Shot, 1, 2 and
// 3 present the next is 4. The content checks show that files put there beforehand were not
// truncated.
TEST_F(CreateUniqueFile, NumbersTheNameUntilOneIsFree) {
    put("Shot.png");
    EXPECT_EQ(create("Shot", "png"), "Shot_1.png");
    EXPECT_EQ(create("Shot", "png"), "Shot_2.png");
    put("Shot_3.png");
    EXPECT_EQ(create("Shot", "png"), "Shot_4.png");
    EXPECT_EQ(create("Other", "png"), "Other.png");
    EXPECT_EQ(content("Shot.png"), "old");
    EXPECT_EQ(content("Shot_3.png"), "old");
    EXPECT_EQ(content("Shot_1.png"), "");
}

// The plain name still comes first; the millisecond, padded to three digits, is used only once
// that is taken. Numbers then go after it, so 45 gives "_045" and next "_045_1", while 7 gives
// "_007", which is free at once.
TEST_F(CreateUniqueFile, TimestampPolicyTriesTheMillisecondFirst) {
    EXPECT_EQ(create("Shot", "png", ConflictPolicy::Timestamp), "Shot.png");
    EXPECT_EQ(create("Shot", "png", ConflictPolicy::Timestamp), "Shot_045.png");
    EXPECT_EQ(create("Shot", "png", ConflictPolicy::Timestamp), "Shot_045_1.png");
    EXPECT_EQ(create("Shot", "png", ConflictPolicy::Timestamp, 7), "Shot_007.png");
    EXPECT_EQ(names(), (std::set<std::string>{"Shot.png", "Shot_045.png", "Shot_045_1.png",
                                              "Shot_007.png"}));
}

TEST_F(CreateUniqueFile, SanitisesTheStemAndDropsTheExtensionDot) {
    EXPECT_EQ(create("a/b:c", ".png"), "a_b_c.png");
    // All leading dots of the extension go, not just one, and the stem is checked as a device name
    // before the extension is joined on.
    EXPECT_EQ(create("con", "..txt"), "_con.txt");
    EXPECT_EQ(create("\u00e9t\u00e9", "gif"), "\u00e9t\u00e9.gif");
    EXPECT_EQ(names(), (std::set<std::string>{"a_b_c.png", "_con.txt", "\u00e9t\u00e9.gif"}));
}

TEST_F(CreateUniqueFile, RefusesAnExtensionThatIsNotPlain) {
    for (const char* extension : {"", ".", "../x", "png/..", "p\\ng", "a:b", "png ", "p ng",
                                  "toolongext", "\u00e9", "png\n"}) {
        SCOPED_TRACE(extension);
        // This folder does not exist yet, so it would show up in names() if the extension were
        // checked only after the folders were made.
        const std::string sub = folder() + "/new";
        auto created = create_unique_file(sub, "Shot", extension, ConflictPolicy::Increment, 0);
        ASSERT_FALSE(created);
        EXPECT_EQ(created.error().kind(), ErrorKind::Save);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // starts-with test.
        EXPECT_EQ(created.error().text().rfind("invalid file extension \"", 0), 0u);
    }
    EXPECT_TRUE(names().empty());  // not even the folder was made
}

TEST_F(CreateUniqueFile, CreatesMissingFoldersAndWritesThroughTheFile) {
    const std::string nested = folder() + "/a/\u00fc/c";
    auto created = create_unique_file(nested, "Shot", "png", ConflictPolicy::Increment, 0);
    ASSERT_TRUE(created) << created.error().display();
    // The first byte is not valid UTF-8 on its own, so any text conversion on the way to disk
    // would show in the comparison.
    const std::string bytes = "\x89PNG";
    ASSERT_TRUE(
        created->file.write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
    // Closed before reading back, so that the content compared below is what a finished file
    // holds.
    ASSERT_TRUE(created->file.close());
    EXPECT_EQ(content("a/\u00fc/c/Shot.png"), bytes);
}

TEST_F(CreateUniqueFile, AFolderThatCannotBeMadeGivesItsPath) {
    // A plain file stands where a parent folder is needed, so making "file/sub" fails on any
    // system.
    put("file");
    const std::string blocked = folder() + "/file/sub";
    auto created = create_unique_file(blocked, "Shot", "png", ConflictPolicy::Increment, 0);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().kind(), ErrorKind::Save);
    EXPECT_EQ(created.error().text().rfind(blocked + ": ", 0), 0u) << created.error().text();
    EXPECT_NE(created.error().text().find("(os error "), std::string::npos);
}

TEST_F(CreateUniqueFile, GivesUpAfter9999NumberedNames) {
#ifdef _WIN32
    // Wine finds a name by scanning the folder without regard to case, so ten
    // thousand files take most of a minute there; the loop is the same code.
    GTEST_SKIP() << "run natively";
#endif
    put("Shot.png");
    // Together with the plain name this takes all 10000 candidates.
    for (int n = 1; n <= 9999; ++n) put("Shot_" + std::to_string(n) + ".png");
    auto created = create_unique_file(folder(), "Shot", "png", ConflictPolicy::Increment, 0);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().display(), "could not save file: too many files with the same name");
    // The failed call must not have added a file.
    EXPECT_EQ(names().size(), 10000u);
}

TEST(CreateNew, FailsWithAlreadyExistsOnATakenName) {
    // There is no fixture here, so the folder is made and removed by hand.
    const fs::path root = unique_temp_folder("create-new");
    fs::create_directories(root);
    const std::u8string text = root.u8string();
    const std::string folder(text.begin(), text.end());
    auto first = create_new(folder, "png", "Shot");
    ASSERT_TRUE(first);
    auto second = create_new(folder, "png", "Shot");  // while the first is still open
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind(), IoErrorKind::AlreadyExists);
    EXPECT_TRUE(second.error().is_os());
    // Lets go of the first file before the folder is removed, because Windows can refuse to delete
    // a file that is still open.
    first->file = files::OutputFile();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}  // namespace
}  // namespace mv_core::naming
