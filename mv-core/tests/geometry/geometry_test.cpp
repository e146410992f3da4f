/*
 * Checks rectangle arithmetic, the debug text of a point and the JSON form of rectangles. The JSON
 * tests drive one read_rect from two sources, text read directly and a tree parsed beforehand.
 * Accepted input must give the same rectangle from both, while errors differ: only the text reader
 * adds line and column.
 */
#include "mv-core/src/geometry/geometry.h"

#include <gtest/gtest.h>

#include "mv-core/src/json/text_reader.h"
#include "mv-core/src/json/tree_reader.h"
#include "mv-core/src/json/writer.h"

namespace mv_core {
namespace {

TEST(Rect, ClampIntoMovesOrCutsIntoTheBounds) {
    const Rect screen{0, 0, 1920, 1080};
    // Moving comes before cutting: a 50-wide rectangle at 1900 goes to 1920 - 50 = 1870 with its
    // size kept. A size is cut only when it exceeds the bounds, as 3000 to 1920. The rectangle
    // with a negative width comes back unchanged, and bounds may start at negative coordinates.
    const struct {
        Rect rect, bounds, expected;
    } cases[] = {
        {{100, 100, 50, 50}, screen, {100, 100, 50, 50}},
        {{1900, 1060, 50, 50}, screen, {1870, 1030, 50, 50}},
        {{-30, 10, 3000, 50}, screen, {0, 10, 1920, 50}},
        {{-2000, 0, 100, 100}, {-1920, 0, 1920, 1080}, {-1920, 0, 100, 100}},
        {{10, 10, 5000, 5000}, screen, {0, 0, 1920, 1080}},
        {{50, 50, -10, 20}, screen, {50, 50, -10, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(debug_text(c.rect));
        EXPECT_EQ(c.rect.clamp_into(c.bounds), c.expected);
    }
}

TEST(Rect, IntersectNeedsAnAreaInCommon) {
    // Right and bottom edges are exclusive: 0 + 10 = 10 meets a rectangle starting at 10 without
    // overlap. Zero or negative sizes have no area and yield nothing.
    const struct {
        Rect a, b;
        std::optional<Rect> expected;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 10, 10}, std::nullopt},
        {{0, 0, 10, 10}, {10, 10, 5, 5}, std::nullopt},
        {{0, 0, 10, 10}, {5, 5, 10, 10}, Rect{5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, Rect{2, 2, 3, 3}},
        {{0, 0, 0, 10}, {0, 0, 10, 10}, std::nullopt},
        {{-5, -5, 10, 10}, {0, 0, 10, 10}, Rect{0, 0, 5, 5}},
        {{0, 0, -4, 10}, {-10, 0, 20, 10}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(debug_text(c.a) + " & " + debug_text(c.b));
        EXPECT_EQ(c.a.intersect(c.b), c.expected);
        // The result must not depend on which rectangle is asked.
        EXPECT_EQ(c.b.intersect(c.a), c.expected);
    }
}

TEST(Point, DebugNamesTheRecordAndFields) {
    EXPECT_EQ(debug_text(Point{10, -4}), "Point { x: 10, y: -4 }");
}

json::Read<Rect> rect_from_text(std::string_view text) {
    // read_document wants the text used up after the rectangle, which is why "[1, 2, 3, 4] x" is
    // refused.
    return json::read_document<Rect>(text, [](json::Source& s) { return read_rect(s); });
}

TEST(RectJson, ReadsObjectAndArrayForms) {
    // Object keys may come in any order, and unknown ones are skipped together with their nested
    // values, as with "extra".
    const struct {
        const char* text;
        Rect expected;
    } cases[] = {
        {"[1, 2, 3, 4]", {1, 2, 3, 4}},
        {R"({"h": 4, "w": 3, "y": 2, "x": 1})", {1, 2, 3, 4}},
        {R"({"x": -1, "color": "#ff0000", "y": 2, "w": 3, "extra": {"a": [1, null]}, "h": 4})",
         {-1, 2, 3, 4}},
        {"[-2147483648, 2147483647, 0, 0]", {INT32_MIN, INT32_MAX, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto rect = rect_from_text(c.text);
        ASSERT_TRUE(rect) << rect.error().display();
        EXPECT_EQ(*rect, c.expected);
        auto tree = json::parse_tree(c.text);
        ASSERT_TRUE(tree);
        json::TreeReader reader(*tree);
        auto from_tree = read_rect(reader);
        ASSERT_TRUE(from_tree) << from_tree.error().display();
        EXPECT_EQ(*from_tree, c.expected);
    }
}

TEST(RectJson, RejectsWithExactMessages) {
    // Columns count from 1, so the repeated "x" key ends at column 12, while empty text reports
    // column 0. Of several missing fields the first in x, y, w, h order is named. 1e2 counts as
    // floating point although it equals 100, and 2147483648 is one past the i32 maximum.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"[1, 2, 3]", "invalid length 3, expected struct Rect with 4 elements at line 1 column 8"},
        {"[1, 2, 3, 4, 5]", "trailing characters at line 1 column 14"},
        {R"({"x": 1, "y": 2, "w": 3})", "missing field `h` at line 1 column 23"},
        {R"({"y": 2})", "missing field `x` at line 1 column 7"},
        {R"({"x": 1, "x": 2, "y": 2, "w": 3, "h": 4})", "duplicate field `x` at line 1 column 12"},
        {R"("rect")", "invalid type: string \"rect\", expected struct Rect at line 1 column 6"},
        {"7", "invalid type: integer `7`, expected struct Rect at line 1 column 1"},
        {"true", "invalid type: boolean `true`, expected struct Rect at line 1 column 4"},
        {"[1.5, 2, 3, 4]", "invalid type: floating point `1.5`, expected i32 at line 1 column 4"},
        {"[1e2, 2, 3, 4]", "invalid type: floating point `100.0`, expected i32 at line 1 column 4"},
        {"[2147483648, 2, 3, 4]",
         "invalid value: integer `2147483648`, expected i32 at line 1 column 11"},
        {"[\n  1,\n  2,\n  \"3\",\n  4\n]",
         "invalid type: string \"3\", expected i32 at line 4 column 5"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"[1, 2, 3, 4] x", "trailing characters at line 1 column 14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto rect = rect_from_text(c.text);
        ASSERT_FALSE(rect);
        EXPECT_EQ(rect.error().display(), c.message);
    }
}

TEST(RectJson, TreeReaderReportsWithoutPositions) {
    // With the tree parsed in full the array's length is known, so five elements give a length
    // error where the text reader reports trailing characters.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"[1, 2, 3]", "invalid length 3, expected struct Rect with 4 elements"},
        {"[1, 2, 3, 4, 5]", "invalid length 5, expected fewer elements in array"},
        {R"({"x": 1, "y": 2, "w": 3})", "missing field `h`"},
        {"null", "invalid type: null, expected struct Rect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto tree = json::parse_tree(c.text);
        ASSERT_TRUE(tree);
        json::TreeReader reader(*tree);
        auto rect = read_rect(reader);
        ASSERT_FALSE(rect);
        EXPECT_EQ(rect.error().display(), c.message);
    }
}

TEST(RectJson, OptionalReadsNullAndWritesBack) {
    auto none = json::read_document<std::optional<Rect>>(
        "null", [](json::Source& s) { return read_optional_rect(s); });
    ASSERT_TRUE(none);
    // There are two layers: the read itself succeeded, and the optional inside it is empty.
    EXPECT_FALSE(none->has_value());
    EXPECT_EQ(json::write_compact(rect_to_json(std::optional<Rect>())), "null");
    EXPECT_EQ(json::write_compact(rect_to_json(Rect{1, -2, 3, 4})),
              R"({"x":1,"y":-2,"w":3,"h":4})");
    // Both writers keep the x, y, w, h order, and the pretty form indents by two spaces.
    EXPECT_EQ(json::write_pretty(rect_to_json(Rect{1, 2, 3, 4})),
              "{\n  \"x\": 1,\n  \"y\": 2,\n  \"w\": 3,\n  \"h\": 4\n}");
}

}  // namespace
}  // namespace mv_core
