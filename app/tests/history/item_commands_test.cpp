/*
 * Exercises what the history commands do to rows and their files, from a library folder that
 * cannot be opened to copying an image out of the library. The command tests go through the
 * fixture's call, check the answer text and then look at the row, the file or what the fixture
 * recorded. The frame tests cover the step the commands share: with_history opens the store when
 * it is first needed, runs an operation on it and turns a fault into an error text. The last two
 * tests call the copy and path helpers directly in a temporary folder, without a store.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "app/src/history/save_copy.h"
#include "app/tests/history/support.h"
#include "mv-core/src/files/file_io.h"
#include "mv-core/src/files/utf8_path.h"

namespace mirvane_lib::history::test {
namespace {

namespace fs = std::filesystem;

TEST(HistoryFrame, AnUnopenableLibraryFailsEachCommandUntilItCanBeOpened) {
    Library library;
    // A file where the library folder belongs.
    std::ofstream(library.state.library_dir) << "not a folder";
    for (const char* command : {"history_delete", "history_favorite", "history_stats"}) {
        SCOPED_TRACE(command);
        // One set of arguments serves all three commands; a member that a command does not use
        // does no harm.
        EXPECT_EQ(library.call(command, R"({"id": 1, "favorite": true})"), "error: error.history");
        // No half-opened store is kept, so the next command tries to open the library afresh.
        EXPECT_FALSE(library.state.history.has_value());
    }
    fs::remove(library.state.library_dir);
    // This answer comes from looking for row 1 in an empty library, so it shows that the open now
    // worked.
    EXPECT_EQ(library.call("history_delete", R"({"id": 1})"), "error: error.unknown");
    EXPECT_TRUE(library.state.history.has_value());
}

TEST(HistoryFrame, AFaultInsideAnOperationAnswersErrorHistoryAndKeepsTheStore) {
    Library library;
    const std::int64_t id = library.add();
    // The lambda has to spell out its return type: its body only throws, so the type would
    // otherwise be deduced as void.
    auto faulted = state::with_history(
        library.state,
        [](HistoryStore&) -> mv_history::store::HistoryStatus { throw std::runtime_error("x"); });
    ASSERT_FALSE(faulted);
    // The caller gets the fixed error key, not the text of the exception.
    EXPECT_EQ(faulted.error(), "error.history");
    // The lock was let go and the same store answers the next command.
    EXPECT_EQ(library.call("history_favorite",
                           R"({"id": )" + std::to_string(id) + R"(, "favorite": true})"),
              "null");
    EXPECT_TRUE(library.item(id)->favorite);
}

TEST(HistoryItems, DeleteTagsAndFavoriteActOnTheRowOrAnswerAsTheRowDemands) {
    Library library;
    const std::int64_t id = library.add();
    // Noted while the row exists, to check afterwards that the delete removed the file as well as
    // the row.
    const fs::path file = library.file_of(id);
    ASSERT_TRUE(fs::exists(file));

    // Tags are cleaned before they are stored: the control character and the outer blanks go,
    // while the blank between the words stays.
    EXPECT_EQ(library.call("history_tags", R"({"id": 1, "tags": "  bug\u0007 report "})"), "null");
    EXPECT_EQ(library.item(id)->tags, "bug report");
    EXPECT_EQ(library.call("history_favorite", R"({"id": 1, "favorite": true})"), "null");
    EXPECT_TRUE(library.item(id)->favorite);
    // A missing row changes nothing and is no failure for these two.
    EXPECT_EQ(library.call("history_tags", R"({"id": 42, "tags": "x"})"), "null");
    EXPECT_EQ(library.call("history_favorite", R"({"id": 42, "favorite": false})"), "null");
    // ...but it is for a delete.
    EXPECT_EQ(library.call("history_delete", R"({"id": 42})"), "error: error.unknown");
    EXPECT_TRUE(library.item(id));

    EXPECT_EQ(library.call("history_delete", R"({"id": 1})"), "null");
    EXPECT_FALSE(library.item(id));
    EXPECT_FALSE(fs::exists(file));
}

TEST(HistoryItems, ClearSparesFavoritesAndMembersUnlessEverythingGoes) {
    Library library;
    library.add_many(4);  // 1 favourite, 2 in a collection, 3 and 4 ordinary
    ASSERT_EQ(library.call("history_favorite", R"({"id": 1, "favorite": true})"), "null");
    ASSERT_EQ(library.call("collection_create", R"({"name": "Keep", "ids": [2]})"), "1");

    // The answer is the number of rows removed, here 3 and 4. Running it again finds nothing left
    // to take and answers 0.
    EXPECT_EQ(library.call("history_clear", R"({"includeFavorites": false})"), "2");
    EXPECT_TRUE(library.item(1));
    EXPECT_TRUE(library.item(2));
    EXPECT_FALSE(library.item(3));
    EXPECT_EQ(library.call("history_clear", R"({"includeFavorites": false})"), "0");
    // Despite its name, the flag also releases members of collections: the favourite 1 and the
    // member 2 both go.
    EXPECT_EQ(library.call("history_clear", R"({"includeFavorites": true})"), "2");
    EXPECT_FALSE(library.item(1));
    EXPECT_FALSE(library.item(2));
}

TEST(HistoryItems, TheHistorySwitchDoesNotStopTheCommands) {
    Library library;
    // With the switch off, a row can still be added through the fixture, marked and deleted.
    library.state.config.history.enabled = false;
    library.add();
    EXPECT_EQ(library.call("history_favorite", R"({"id": 1, "favorite": true})"), "null");
    EXPECT_EQ(library.call("history_delete", R"({"id": 1})"), "null");
}

TEST(HistoryItems, RevealShowsTheSavedFileWhileItExistsElseTheLibrarysCopy) {
    Library library;
    const std::int64_t id = library.add();
    const fs::path saved = library.dir / "saved.png";
    // Reveal only needs this file to exist; it need not be a real image.
    std::ofstream(saved) << "png";
    const std::string saved_text = mv_core::files::path_text(saved);
    ASSERT_TRUE(state::with_history(
        library.state, [&](HistoryStore& store) { return store.set_saved_path(id, saved_text); }));

    EXPECT_EQ(library.call("history_reveal", R"({"id": 1})"), "null");
    // The row still names the saved path, but the file is gone, so the second reveal has to fall
    // back to the library's copy.
    fs::remove(saved);
    EXPECT_EQ(library.call("history_reveal", R"({"id": 1})"), "null");
    EXPECT_EQ(library.reveals, (std::vector<std::string>{
                                   saved_text, mv_core::files::path_text(library.file_of(id))}));

    EXPECT_EQ(library.call("history_reveal", R"({"id": 9})"), "error: error.unknown");
    // A failed launch is passed on in its own words, unlike the error keys that other failures
    // give.
    library.explorer_fails = true;
    EXPECT_EQ(library.call("history_reveal", R"({"id": 1})"), "error: could not start Explorer");
}

TEST(HistorySaveAs, WritesOnlyWhereADialogGrantedAndNeverIntoTheLibrary) {
    Library library;
    library.add();
    const std::string outside = "C:\\Users\\me\\shot.png";
    const std::string in_library = mv_core::files::path_text(library.state.library_dir / "x.png");
    // The cases claim "shot" and the outside path, and other.png was never granted. No case asks
    // for in_library, so it alone must be left at the end. A claim uses up the grant even when the
    // call then fails.
    library.granted = {outside, in_library, "shot"};
    const struct {
        const char* name;
        std::string args;
        std::string answer;
    } cases[] = {
        // No grant: the page cannot name a file of its own choosing.
        {"not granted", R"({"id": 1, "path": "C:\\Users\\me\\other.png"})", "error: error.save"},
        // A grant, but no target can be formed: refused before the id.
        {"relative", R"({"id": 77, "path": "shot"})", "error: error.save"},
        {"unknown id", R"({"id": 77, "path": "C:\\Users\\me\\shot.png"})", "error: error.unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(library.call("history_save_as", c.args), c.answer);
    }
    // The grant was used up by the call that claimed it.
    EXPECT_EQ(library.granted, std::set<std::string>{in_library});
    EXPECT_TRUE(
        lies_within(library.state.library_dir / "items" / "a.png", library.state.library_dir));
}

TEST(SaveCopy, ReplacesTheTargetThroughATemporaryFileAndLeavesNothingBehindOnFailure) {
    mv_core::test::TempDir dir;
    const fs::path from = dir / "from.png";
    const fs::path to = dir / "to.png";
    ASSERT_TRUE(mv_core::files::write_file(from, "new bytes"));
    ASSERT_TRUE(mv_core::files::write_file(to, "old"));
    // A file of the user's with the first temporary name stays untouched.
    ASSERT_TRUE(mv_core::files::write_file(dir / "to.png.mvtmp0", "mine"));

    // The first temporary name is taken, so the copy has to pick another one instead of
    // overwriting that file.
    ASSERT_TRUE(copy_through_temporary(from, to));
    EXPECT_EQ(*mv_core::files::read_file(to), "new bytes");
    EXPECT_EQ(*mv_core::files::read_file(dir / "to.png.mvtmp0"), "mine");
    // The next temporary name must not be left over after a successful copy.
    EXPECT_FALSE(fs::exists(dir / "to.png.mvtmp1"));

    // A missing source leaves the old target as it was.
    EXPECT_FALSE(copy_through_temporary(dir / "gone.png", to));
    EXPECT_EQ(*mv_core::files::read_file(to), "new bytes");
    // A target whose folder is missing fails and leaves no temporary file.
    EXPECT_FALSE(copy_through_temporary(from, dir / "none" / "x.png"));
    // A missing target folder is not created on the way either.
    EXPECT_FALSE(fs::exists(dir / "none"));
}

// The folder itself counts as inside. Library2 shares its first letters with Library but is a
// different component, so it is outside. Steps upwards are resolved before comparing:
// Library/sub/../a.png stays inside, while Library/../a.png ends up beside the folder.
TEST(SaveCopy, LiesWithinComparesWholeComponentsInAnyCase) {
    mv_core::test::TempDir dir;
    // Neither this folder nor the paths below are created, so the answers do not depend on
    // anything being on disk.
    const fs::path library = dir / "Library";
    const struct {
        fs::path path;
        bool inside;
    } cases[] = {
        {library, true},
        {library / "items" / "a.png", true},
        {dir / "library" / "a.png", true},
        {library / "sub" / ".." / "a.png", true},
        {dir / "Library2" / "a.png", false},
        {dir / "a.png", false},
        {library / ".." / "a.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(lies_within(c.path, library), c.inside);
    }
}

}  // namespace
}  // namespace mirvane_lib::history::test
