/*
 * Sends the collection commands as JSON text through the Library fixture and compares the answers
 * as text. The quick-collect tests first call remember, which yields a capture id, and hand that
 * id, not a row id, to capture_to_collection; membership is then read back through collections_of
 * and history_list. Each test builds its own Library, so row and collection ids start at 1 and can
 * be written as literals. Within a test the order of calls matters, because later answers depend
 * on the rows, members and use times that earlier calls left.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/tests/history/support.h"

namespace mirvane_lib::history::test {
namespace {

// Consecutive ids as a JSON array: ids_text(1000, 3) gives [1000,1001,1002], and a count of 0
// gives [].
std::string ids_text(int from, int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(from + i);
    return text + "]";
}

// The text in more is spliced in raw before the closing brace, so it must bring its own leading
// comma: capture 5 with `, "collection": 2` becomes {"id": 5, "collection": 2}.
std::string collect(Library& library, std::uint64_t capture, std::string_view more = "") {
    return library.call("capture_to_collection",
                        R"({"id": )" + std::to_string(capture) + std::string(more) + "}");
}

TEST(QuickCollect, TheFirstMakesTheQuickCollectionAndLaterOnesJoinIt) {
    Library library;
    library.add_many(2);
    const std::uint64_t first = library.remember(1);
    const std::uint64_t second = library.remember(std::nullopt, 2);  // a duplicate of row 2

    EXPECT_EQ(collect(library, first), R"({"collectionId":1,"name":"Quick collection"})");
    EXPECT_EQ(collect(library, second), R"({"collectionId":1,"name":"Quick collection"})");
    // The same capture twice: success both times, a member once.
    EXPECT_EQ(collect(library, second, R"(, "collection": null)"),
              R"({"collectionId":1,"name":"Quick collection"})");
    // The second capture has no row of its own, so the membership goes to row 2, the row it
    // duplicates.
    EXPECT_EQ(library.call("collections_of", R"({"id": 2})"), "[1]");
    const Tree page = Tree::parse(library.call("history_list", R"({"query": {}})"));
    // Rows 1 and 2 make two members. The third call repeats a capture and must not raise this to
    // 3.
    EXPECT_EQ(page["collections"][0]["count"], 2);
}

TEST(QuickCollect, GoesToTheCollectionUsedLastOrTheOneNamed) {
    Library library;
    library.add_many(3);
    ASSERT_EQ(library.call("collection_create", R"({"name": "Older"})"), "1");
    // This one carries the quick name and was made later, so the answer "Older" below can only
    // come from the time of last use, not from the name or the highest id.
    ASSERT_EQ(library.call("collection_create", R"({"name": "Quick collection"})"), "2");
    // Adding to the older one makes it the most recently used.
    library.clock_ms += 1000;
    ASSERT_EQ(library.call("collection_add", R"({"id": 1, "ids": [3]})"), "1");
    const std::uint64_t capture = library.remember(1);
    EXPECT_EQ(collect(library, capture), R"({"collectionId":1,"name":"Older"})");

    // The name is cleaned before it is stored: the control character and the outer blanks go,
    // which leaves "Named".
    ASSERT_EQ(library.call("collection_rename", R"({"id": 2, "name": "  Named\u0001 "})"), "null");
    // Collection 1 took the previous capture, yet the id given here wins over the last use.
    EXPECT_EQ(collect(library, library.remember(2), R"(, "collection": 2)"),
              R"({"collectionId":2,"name":"Named"})");
    // An unknown collection id is an error and does not fall back to the collection used last. The
    // size of 2 below shows that none was created on the way.
    EXPECT_EQ(collect(library, capture, R"(, "collection": 77)"), "error: error.unknown");
    const Tree page = Tree::parse(library.call("history_list", R"({"query": {}})"));
    EXPECT_EQ(page["collections"].size(), 2u);
}

TEST(QuickCollect, RefusesCapturesThatAreGoneOrWereNotStored) {
    Library library;
    const std::uint64_t paused = library.remember(std::nullopt);
    // A remembered capture without a stored row answers differently from an id that was never
    // handed out, so the two can be told apart.
    EXPECT_EQ(collect(library, paused), "error: history.paused");
    EXPECT_EQ(collect(library, 999), "error: error.unknown");
    EXPECT_FALSE(library.state.history.has_value());  // the library was not touched
    // Of the eight recent captures kept, the oldest goes first.
    const std::uint64_t oldest = library.remember(1);
    // Eight newer captures fill the whole list, so `oldest` has just dropped out; with seven it
    // would still be found.
    for (int i = 0; i < 8; ++i) library.remember(1);
    EXPECT_EQ(collect(library, oldest), "error: error.unknown");
    // The bridge refuses ids of the wrong kind before the body runs.
    for (const char* args :
         {R"({"id": -1})", R"({"id": "3"})", R"({"id": 1, "collection": "2"})"}) {
        SCOPED_TRACE(args);
        // rfind with position 0 matches only at the start, so this is a prefix test that leaves
        // the rest of the message open.
        EXPECT_EQ(library.call("capture_to_collection", args).rfind("error: invalid args `", 0),
                  0u);
    }
}

TEST(Collections, CreateRenameDeleteAddRemoveAndListAnswerAsTheStoreDoes) {
    Library library;
    library.add_many(3);
    // The steps run in order on one library and build on each other. Adding [3, 1, 3, 42] answers
    // 2, since the repeated 3 counts once and 42 has no row; removing [1, 2] then answers 1, since
    // row 2 was never a member.
    const struct {
        const char* command;
        std::string args;
        // A nullptr marks arguments that must be refused as invalid, where only the start of the
        // message is compared.
        const char* answer;
    } steps[] = {
        {"collection_create", R"({"name": "A"})", "1"},
        {"collection_create", R"({"name": "B", "ids": null})", "2"},
        {"collection_create", R"({"name": "C", "ids": []})", "3"},
        {"collection_create", R"({"name": " \u0002 "})", "error: error.unknown"},
        {"collection_add", R"({"id": 1, "ids": [3, 1, 3, 42]})", "2"},
        {"collection_add", R"({"id": 1, "ids": []})", "0"},
        {"collection_add", R"({"id": 9, "ids": [1]})", "error: error.unknown"},
        {"collections_of", R"({"id": 3})", "[1]"},
        {"collections_of", R"({"id": 2})", "[]"},
        {"collection_remove", R"({"id": 1, "ids": [1, 2]})", "1"},
        {"collection_remove", R"({"id": 9, "ids": [1]})", "0"},
        {"collection_rename", R"({"id": 9, "name": "X"})", "error: error.unknown"},
        {"collection_rename", R"({"id": 1, "name": ""})", "error: error.unknown"},
        {"collection_delete", R"({"id": 2})", "null"},
        {"collection_delete", R"({"id": 2})", "null"},
        {"collection_add", R"({"id": 1, "ids": ["1"]})", nullptr},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.command) + " " + step.args);
        const std::string answer = library.call(step.command, step.args);
        if (step.answer) {
            EXPECT_EQ(answer, step.answer);
        } else {
            EXPECT_EQ(answer.rfind("error: invalid args `ids`", 0), 0u) << answer;
        }
    }
    ASSERT_EQ(library.call("collection_add", R"({"id": 3, "ids": [2]})"), "1");
    // Only row 2 joined collection 3 so far, so row 3 is still in collection 1 alone.
    EXPECT_EQ(library.call("collections_of", R"({"id": 3})"), "[1]");
    ASSERT_EQ(library.call("collection_add", R"({"id": 3, "ids": [3]})"), "1");
    EXPECT_EQ(library.call("collections_of", R"({"id": 3})"), "[1,3]");
}

TEST(Collections, IdListsStopAt500) {
    Library library;
    library.add_many(3);
    // 501 ids: a new collection takes the first 500 in their order.
    const std::string middle = ids_text(1000, 499);
    // Stripping the brackets of middle lets 3 and 1 go at the ends: 1 + 499 + 1 = 501 ids, with
    // row 1 as the one past the cut.
    const std::string many = "[3," + middle.substr(1, middle.size() - 2) + ",1]";
    EXPECT_EQ(library.call("collection_create", R"({"name": "Big", "ids": )" + many + "}"), "1");
    EXPECT_EQ(library.call("collections_of", R"({"id": 3})"), "[1]");
    EXPECT_EQ(library.call("collections_of", R"({"id": 1})"), "[]");

    // Exactly 500 ids pass. Of 1 to 500 only rows 1, 2 and 3 exist, and 3 is a member already, so
    // 2 join.
    EXPECT_EQ(library.call("collection_add", R"({"id": 1, "ids": )" + ids_text(1, 500) + "}"), "2");
    // 501 are refused before the library is even opened.
    Library broken;
    std::ofstream(broken.state.library_dir) << "not a folder";
    EXPECT_EQ(broken.call("collection_add", R"({"id": 1, "ids": )" + ids_text(1, 501) + "}"),
              "error: error.unknown");
    // A single id passes the length check and then meets the folder that cannot be opened. The
    // different answer proves that the 501 ids were turned down earlier.
    EXPECT_EQ(broken.call("collection_add", R"({"id": 1, "ids": [1]})"), "error: error.history");
}

}  // namespace
}  // namespace mirvane_lib::history::test
