/*
 * Checks how monitors are ordered, looked up by point, built from edges and written as JSON, using
 * made-up rectangles in place of real displays. Rectangles are x, y, width and height, and x or y
 * may be negative for screens left of or above the primary one. The order of the list matters
 * beyond numbering: monitor_at uses it to settle overlaps and equal distances.
 */
#include "mv-core/src/screen/monitors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mv-core/src/json/writer.h"

namespace mv_core::screen {
namespace {

// The work area starts equal to the full rectangle; a test that needs them to differ changes it
// afterwards.
MonitorInfo monitor(const char* device, Rect rect) {
    MonitorInfo info;
    info.device = device;
    info.rect = rect;
    info.work = rect;
    return info;
}

std::vector<std::string> devices(const std::vector<MonitorInfo>& list) {
    std::vector<std::string> out;
    for (const MonitorInfo& m : list) out.push_back(m.device);
    return out;
}

// The cases with equal left edges and equal rectangles fix the finer rules: top decides next, and
// full ties keep the order reported, so "a" stays before "b" while "c" at -800 moves ahead of
// both.
TEST(MonitorList, SortsByLeftThenTopAndNumbers) {
    const struct {
        const char* name;
        std::vector<MonitorInfo> reported;
        std::vector<std::string> expected;
    } cases[] = {
        {"left of primary comes first",
         {monitor("primary", {0, 0, 1920, 1080}), monitor("left", {-1920, 0, 1920, 1080})},
         {"left", "primary"}},
        {"already in order",
         {monitor("left", {-1920, 0, 1920, 1080}), monitor("primary", {0, 0, 1920, 1080})},
         {"left", "primary"}},
        {"same left edge: upper first",
         {monitor("lower", {0, 0, 1920, 1080}), monitor("upper", {0, -1080, 1920, 1080})},
         {"upper", "lower"}},
        {"identical rectangles keep the reported order",
         {monitor("a", {0, 0, 800, 600}), monitor("b", {0, 0, 800, 600}),
          monitor("c", {-800, 0, 800, 600})},
         {"c", "a", "b"}},
        {"three in a row",
         {monitor("mid", {1920, 0, 1280, 1024}), monitor("right", {3200, 200, 1920, 1080}),
          monitor("left", {0, 0, 1920, 1080})},
         {"left", "mid", "right"}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MonitorInfo> list = c.reported;
        // A number that can't be right is set first, so an entry that sort_and_number fails to
        // renumber shows up.
        for (MonitorInfo& m : list) m.index = 99;
        sort_and_number(list);
        EXPECT_EQ(devices(list), c.expected);
        for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].index, i);
    }
}

// A point inside a rectangle belongs to it, with the left and top edges included and the right and
// bottom ones not: a width of 1920 from 0 ends at pixel 1919. Outside them all, the distance to
// the centre decides. For (1050, 900) both centres are 550 away sideways, but 400 against 650
// vertically, so "tall" wins.
TEST(MonitorList, MonitorAtPicksContainingElseNearestCentre) {
    // Side by side with different heights, a gap of 100 between them.
    const std::vector<MonitorInfo> apart = {monitor("tall", {0, 0, 1000, 1000}),
                                            monitor("short", {1100, 0, 1000, 500})};
    // Touching: the right edge of the first is the left edge of the second.
    const std::vector<MonitorInfo> touching = {monitor("first", {0, 0, 1920, 1080}),
                                               monitor("second", {1920, 0, 1920, 1080})};
    // Overlapping (mirrored): the first listed wins.
    const std::vector<MonitorInfo> mirrored = {monitor("one", {0, 0, 1920, 1080}),
                                               monitor("two", {0, 0, 1920, 1080})};
    const struct {
        const char* name;
        const std::vector<MonitorInfo>& list;
        std::int32_t x, y;
        const char* expected;
    } cases[] = {
        {"inside the first", apart, 10, 10, "tall"},
        {"top-left corner is inside", apart, 0, 0, "tall"},
        {"last pixel is inside", apart, 999, 999, "tall"},
        {"inside the second", apart, 1500, 100, "short"},
        // Centres (500, 500) and (1600, 250).
        {"gap near the short one's centre", apart, 1090, 250, "short"},
        {"gap low down nearer the tall one", apart, 1050, 900, "tall"},
        {"right edge is outside the first", touching, 1920, 10, "second"},
        {"bottom edge is outside: nearest centre", touching, 100, 1080, "first"},
        {"far below the second", touching, 3000, 5000, "second"},
        // (1920, 540) is exactly between centres (960, 540) and (2880, 540),
        // but it lies inside the second.
        {"edge pixel belongs to the right one", touching, 1920, 540, "second"},
        {"left of everything", apart, -5000, 0, "tall"},
        {"mirrored: first listed", mirrored, 5, 5, "one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MonitorInfo* found = monitor_at(c.list, c.x, c.y);
        // Stops this test on null before the pointer is read in the next line.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->device, c.expected);
    }
}

// Both centres are exactly 100 away, so a later monitor must be strictly nearer to replace an
// earlier one. Reversing the list reverses the answer, which shows that position in the list
// decides and not the coordinates.
TEST(MonitorList, MonitorAtBreaksDistanceTiesByListOrder) {
    // Centres (50, 50) and (250, 50); (150, 50) lies in the gap, halfway.
    const std::vector<MonitorInfo> list = {monitor("a", {0, 0, 100, 100}),
                                           monitor("b", {200, 0, 100, 100})};
    EXPECT_EQ(monitor_at(list, 150, 50)->device, "a");
    const std::vector<MonitorInfo> reversed = {list[1], list[0]};
    EXPECT_EQ(monitor_at(reversed, 150, 50)->device, "b");
    // With no monitors there is nothing to fall back on, so callers must expect null for an empty
    // list.
    EXPECT_EQ(monitor_at({}, 0, 0), nullptr);
}

// Takes left, top, right and bottom. Edges in the wrong order give a size of 0 and keep the
// origin. The widest span, 4294967295, doesn't fit a signed 32-bit width: the subtraction needs
// more bits, and the result is capped at INT32_MAX.
TEST(MonitorList, RectFromEdgesNeverGoesNegative) {
    EXPECT_EQ(rect_from_edges(-1920, 0, 0, 1080), (Rect{-1920, 0, 1920, 1080}));
    EXPECT_EQ(rect_from_edges(10, 10, 5, 5), (Rect{10, 10, 0, 0}));
    EXPECT_EQ(rect_from_edges(INT32_MIN, 0, INT32_MAX, 1), (Rect{INT32_MIN, 0, INT32_MAX, 1}));
}

// Compares the exact text, so the order of the keys is fixed as well. The work area is 40 pixels
// shorter than the screen, so swapping the two would show, and each backslash in the device name
// must be doubled in the JSON.
TEST(MonitorList, WritesThePageObject) {
    MonitorInfo m = monitor("\\\\.\\DISPLAY1", {0, 0, 1920, 1080});
    m.work = {0, 0, 1920, 1040};
    m.index = 1;
    m.dpi = 144;
    m.primary = true;
    EXPECT_EQ(json::write_compact(monitor_to_json(m)),
              R"({"index":1,"device":"\\\\.\\DISPLAY1","rect":{"x":0,"y":0,"w":1920,"h":1080},)"
              R"("work":{"x":0,"y":0,"w":1920,"h":1040},"dpi":144,"primary":true})");
}

}  // namespace
}  // namespace mv_core::screen
