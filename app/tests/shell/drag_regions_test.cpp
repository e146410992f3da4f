/*
 * Checks which pixels of a window drag it, and how the page's message describing those places is
 * read. Rectangles are in CSS pixels while the tested points are screen pixels, so the scale links
 * the two. A point drags when it lies in an area and in no hole. The reading tests cover accepted
 * shapes, refused ones and the limit on the number of rectangles.
 */
#include "app/src/shell/drag_regions.h"

#include <gtest/gtest.h>

#include <string>

namespace mirvane_lib::shell {
namespace {

using Json = mv_core::json::Tree;

// A header across a 1180 px page, with two buttons in it.
const DragRegions kHeader{{{0, 0, 1180, 52}}, {{100, 10, 28, 28}, {1000, 10, 60, 30}}};

// Left and top edges belong to a rectangle, right and bottom edges do not. At scale 1.5, x = 149
// has its centre at 149.5 / 1.5 = 99.67, just left of the button at 100, so it drags; x = 150
// gives 100.33 and does not. Likewise y = 77 gives 51.67, inside the header's 52, and y = 78 gives
// 52.33, outside.
TEST(DragRegions, HoldAPixelByItsCentreInTheAreasOutsideTheHolesAtEachScale) {
    const struct {
        double scale;
        int x;
        int y;
        bool drags;
    } cases[] = {
        // At 96 DPI a pixel is a CSS pixel: the edges are plain.
        {1, 0, 0, true},
        {1, 1179, 51, true},
        {1, 1180, 20, false},
        {1, 20, 52, false},
        {1, -1, 20, false},
        {1, 99, 20, true},
        {1, 100, 20, false},
        {1, 127, 37, false},
        {1, 128, 20, true},
        {1, 110, 38, true},
        {1, 1030, 25, false},
        // At 144 DPI the button's 100..128 is 150..192 on the screen.
        {1.5, 149, 30, true},
        {1.5, 150, 30, false},
        {1.5, 191, 30, false},
        {1.5, 192, 30, true},
        {1.5, 77, 77, true},
        {1.5, 77, 78, false},
        {1.5, 1769, 10, true},
        {1.5, 1770, 10, false},
        // At 192 DPI the header ends at 104.
        {2, 300, 103, true},
        {2, 300, 104, false},
        {2, 210, 40, false},
        {2, 258, 40, true},
        // A scale the frame could not read counts as 1.
        {0, 99, 20, true},
        {0, 100, 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        EXPECT_EQ(in_drag_region(kHeader, c.x, c.y, c.scale), c.drags);
    }
}

TEST(DragRegions, NoAreasMeanNoDragAndHolesOnlyCutTheAreas) {
    EXPECT_FALSE(in_drag_region({}, 10, 10, 1));
    EXPECT_FALSE(in_drag_region({{}, {{0, 0, 100, 100}}}, 10, 10, 1));
    // Two areas, a hole across both.
    const DragRegions two{{{0, 0, 50, 20}, {60, 0, 50, 20}}, {{40, 0, 30, 20}}};
    // The areas cover 0 to 50 and 60 to 110, the hole 40 to 70. So 39 is the last pixel before the
    // hole, 45 and 65 are cut out of the two areas, 55 lies in the gap between them, and 70 is the
    // first pixel after the hole.
    EXPECT_TRUE(in_drag_region(two, 39, 5, 1));
    EXPECT_FALSE(in_drag_region(two, 45, 5, 1));
    EXPECT_FALSE(in_drag_region(two, 55, 5, 1));
    EXPECT_FALSE(in_drag_region(two, 65, 5, 1));
    EXPECT_TRUE(in_drag_region(two, 70, 5, 1));
    // An empty rectangle holds nothing.
    EXPECT_FALSE(in_drag_region({{{10, 10, 0, 5}}, {}}, 10, 10, 1));
}

TEST(DragRegions, ReadsWhatThePageSends) {
    const auto read = read_drag_regions(Json::parse(R"({
        "areas": [{"x": 0, "y": 0, "width": 1180, "height": 52}],
        "holes": [{"x": 100.5, "y": 10, "width": 28.25, "height": 28}]})"));
    ASSERT_TRUE(read);
    // Fractions come through unrounded, as page layouts may place a button at 100.5.
    EXPECT_EQ(*read, (DragRegions{{{0, 0, 1180, 52}}, {{100.5, 10, 28.25, 28}}}));
    // A page with no drag region left sends empty lists, or none.
    for (const char* none : {R"({"areas": [], "holes": []})", "{}"}) {
        const auto empty = read_drag_regions(Json::parse(none));
        ASSERT_TRUE(empty) << none;
        EXPECT_EQ(*empty, DragRegions{});
    }
}

// A whole list may be left out, but a rectangle needs all four numbers. One bad rectangle refuses
// the whole message; text in place of numbers, negative sizes and very large values such as 1e7
// count as bad.
TEST(DragRegions, RefusesAnythingButListsOfWholeRectangles) {
    const char* refused[] = {
        "[]",
        "null",
        R"({"areas": {"x": 0, "y": 0, "width": 1, "height": 1}})",
        R"({"holes": "all"})",
        R"({"areas": [{"x": 0, "y": 0, "width": 1}]})",
        R"({"areas": [{"x": "0", "y": 0, "width": 1, "height": 1}]})",
        R"({"areas": [{"x": 0, "y": 0, "width": -1, "height": 1}]})",
        R"({"holes": [{"x": 0, "y": 0, "width": 1, "height": -0.5}]})",
        R"({"areas": [{"x": 1e7, "y": 0, "width": 1, "height": 1}]})",
        R"({"areas": [{"x": 0, "y": 0, "width": 1, "height": 1e300}]})",
        R"({"areas": [null]})",
        R"({"areas": [[0, 0, 1, 1]]})",
    };
    for (const char* text : refused) {
        EXPECT_FALSE(read_drag_regions(Json::parse(text))) << text;
    }
}

TEST(DragRegions, TakeAtMostTheLimitOfRectanglesInEachList) {
    const Json rect = {{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}};
    for (const char* list : {"areas", "holes"}) {
        // Only the list under test is present, so the refusal can only come from that list's own
        // count. Exactly `kMaxDragRects` entries pass, and one more fails.
        Json args = {{list, Json::array()}};
        for (std::size_t i = 0; i < kMaxDragRects; ++i) args[list].push_back(rect);
        EXPECT_TRUE(read_drag_regions(args)) << list;
        args[list].push_back(rect);
        EXPECT_FALSE(read_drag_regions(args)) << list;
    }
}

}  // namespace
}  // namespace mirvane_lib::shell
