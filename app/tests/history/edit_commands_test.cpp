/*
 * Checks the commands that keep an edit's document with its row, clear the text of captures, and
 * act on many rows at once. Documents go in through set_edit and come out through
 * history_edit_state, tied to the base row they are kept against and readable only while that row
 * exists. The bulk test gives each case a fresh library of seven rows with 1 and 2 marked as
 * favourites, then compares both the rows and their files with what the case expects.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/tests/history/support.h"

namespace mirvane_lib::history::test {
namespace {

namespace fs = std::filesystem;

// The arguments are built as a tree and dumped, so that quotes and backslashes in doc are escaped.
// Joining strings would break as soon as the document is itself JSON.
std::string set_edit(Library& library, int id, int base, const std::string& doc) {
    Tree args = Tree::object();
    args["id"] = id;
    args["base"] = base;
    args["doc"] = doc;
    return library.call("history_set_edit", args.dump());
}

TEST(EditState, KeepsTheDocumentAgainstTheFirstBaseWhileThatBaseExists) {
    Library library;
    library.add_many(3);  // 1 the original, 2 an edit of it, 3 an edit of 2
    EXPECT_EQ(library.call("history_edit_state", R"({"id": 2})"), "null");
    // The document holds an escaped quote and a non-ASCII letter, so it is escaped a second time
    // inside the arguments and must still come back unchanged.
    const std::string doc = "{\"shapes\":[{\"t\":\"\u00e9\\\"\"}]}";
    EXPECT_EQ(set_edit(library, 2, 1, doc), "null");
    const Tree state = Tree::parse(library.call("history_edit_state", R"({"id": 2})"));
    EXPECT_EQ(state.dump(), Tree({{"base", 1}, {"doc", doc}}).dump());
    // Looks at the raw answer, without parsing, to see that base is written first.
    EXPECT_EQ(library.call("history_edit_state", R"({"id": 2})").substr(0, 9), R"({"base":1)");

    // An edit of an edit is kept against the original.
    EXPECT_EQ(set_edit(library, 3, 2, "d3"), "null");
    EXPECT_EQ(library.call("history_edit_state", R"({"id": 3})"), R"({"base":1,"doc":"d3"})");

    EXPECT_EQ(set_edit(library, 3, 77, "x"), "error: error.unknown");
    EXPECT_EQ(set_edit(library, 88, 1, "x"), "null");  // no such row: nothing stored
    ASSERT_EQ(library.call("history_delete", R"({"id": 1})"), "null");
    // Row 3 was edited from row 2, which still exists, but its document is kept against row 1.
    // Deleting row 1 therefore ends it.
    EXPECT_EQ(library.call("history_edit_state", R"({"id": 3})"), "null");
    EXPECT_EQ(library.call("history_edit_state", R"({"id": 99})"), "null");
}

TEST(EditState, TheDocumentMayHoldFourMebibytesAndNoMore) {
    Library library;
    library.add_many(2);
    // 4 x 1024 x 1024 bytes. The letter needs no JSON escape, so the document is just as long
    // inside the arguments.
    const std::string limit(4'194'304, 'a');
    EXPECT_EQ(set_edit(library, 2, 1, limit), "null");
    EXPECT_EQ(set_edit(library, 2, 1, limit + "b"), "error: error.tooLarge");
    const Tree state = Tree::parse(library.call("history_edit_state", R"({"id": 2})"));
    // The refused document, one byte longer, did not replace the one stored before it.
    EXPECT_EQ(state["doc"].get<std::string>().size(), limit.size());
}

TEST(PrivacyClearText, AnswersHowManyCapturesHadTextThenZero) {
    Library library;
    library.add_many(4);
    ASSERT_TRUE(state::with_history(
        library.state, [](HistoryStore& store) -> mv_history::store::HistoryStatus {
            // Rows 1 to 3 get a text and row 4 does not, which is where the 3 below comes from.
            // The first failing status is returned, so the assertion around with_history stops the
            // test.
            for (auto [id, text] : {std::pair{1, "hello"}, {2, ""}, {3, "world"}}) {
                if (auto set = store.set_ocr_text(id, text); !set) return set;
            }
            return {};
        }));
    const auto before = library.item(1);
    EXPECT_EQ(library.call("privacy_clear_text"), "3");
    EXPECT_EQ(library.call("privacy_clear_text"), "0");
    auto after = library.item(1);
    ASSERT_TRUE(before && after);
    EXPECT_FALSE(after->has_text);
    // Putting the one expected difference back allows the whole item to be compared in one go.
    after->has_text = true;
    EXPECT_EQ(*after, *before);  // nothing else changed
    EXPECT_TRUE(fs::exists(library.file_of(1)));
}

// Favouriting puts up with a missing row and answers the number of ids given, so [5, 99, 7] gives
// 3. A delete works through the list, stops at the first missing row and does not undo what it
// did: [5, 99, 7] removes 5, fails at 99 and leaves 7, and [5, 5, 7] fails at the second 5. An
// empty list answers 0 whatever the action is called.
TEST(HistoryBulk, CountsTheIdsGivenAndStopsADeleteAtTheFirstMissingRow) {
    const struct {
        const char* name;
        // A nullptr asks the loop to build the list of 501 ids, which is too long to write out
        // here.
        const char* args;
        const char* answer;
        // The rows expected to be missing afterwards, with their files. The next member holds the
        // rows expected to be favourites, where 1 and 2 were marked beforehand.
        std::vector<std::int64_t> gone;
        std::vector<std::int64_t> favourites;
    } cases[] = {
        {"favourite with a missing row",
         R"({"ids": [5, 99, 7], "action": "favorite"})",
         "3",
         {},
         {1, 2, 5, 7}},
        {"delete with a missing row",
         R"({"ids": [5, 99, 7], "action": "delete"})",
         "error: error.unknown",
         {5},
         {1, 2}},
        {"delete of one id twice",
         R"({"ids": [5, 5, 7], "action": "delete"})",
         "error: error.unknown",
         {5},
         {1, 2}},
        {"delete", R"({"ids": [5, 7], "action": "delete"})", "2", {5, 7}, {1, 2}},
        {"unfavourite", R"({"ids": [1, 2, 99], "action": "unfavorite"})", "3", {}, {}},
        {"empty list, any action", R"({"ids": [], "action": "shred"})", "0", {}, {1, 2}},
        {"unknown action",
         R"({"ids": [5], "action": "Favorite"})",
         "error: error.unknown",
         {},
         {1, 2}},
        {"501 ids", nullptr, "error: error.unknown", {}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Library library;
        library.add_many(7);
        ASSERT_EQ(library.call("history_bulk", R"({"ids": [1, 2], "action": "favorite"})"), "2");
        std::string args = c.args ? c.args : "";
        if (!c.args) {
            args = R"({"action": "favorite", "ids": [5)";
            // One 5 and 500 sevens make 501 ids. The case expects only 1 and 2 as favourites, so
            // the list is refused whole and not cut to length.
            for (int i = 0; i < 500; ++i) args += ",7";
            args += "]}";
        }
        std::vector<fs::path> files;
        // Collected before the command runs, so the paths of deleted rows are still known
        // afterwards. Ids start at 1 and the vector at 0, hence id - 1 below.
        for (std::int64_t id = 1; id <= 7; ++id) files.push_back(library.file_of(id));
        EXPECT_EQ(library.call("history_bulk", args), c.answer);
        for (std::int64_t id = 1; id <= 7; ++id) {
            SCOPED_TRACE(id);
            const bool gone = std::find(c.gone.begin(), c.gone.end(), id) != c.gone.end();
            const bool favourite =
                std::find(c.favourites.begin(), c.favourites.end(), id) != c.favourites.end();
            const auto item = library.item(id);
            EXPECT_EQ(!item, gone);
            EXPECT_EQ(!fs::exists(files[id - 1]), gone);
            if (item) {
                EXPECT_EQ(item->favorite, favourite);
            }
        }
    }
    // Exactly 500 run.
    Library library;
    library.add_many(1);
    std::string args = R"({"action": "favorite", "ids": [1)";
    // One id and 499 repeats make 500. The answer counts ids and not rows, so a library with a
    // single row still answers 500.
    for (int i = 0; i < 499; ++i) args += ",1";
    EXPECT_EQ(library.call("history_bulk", args + "]}"), "500");
}

}  // namespace
}  // namespace mirvane_lib::history::test
