/*
 * Checks the countdown's geometry and its displayed number against worked values. Sizes are given
 * for 96 dpi and scaled to the monitor, and rectangles are written as left, top, width, height.
 */
#include "mv-core/src/countdown/layout.h"

#include <gtest/gtest.h>

namespace mv_core::countdown {
namespace {

// At 144 dpi the side of 96 becomes 144 and the margin of 24 becomes 36. The third area ends at x
// = 0, so its window starts at 0 - 120 - 30 = -150; negative origins must survive the sum.
TEST(CountdownLayout, WindowSitsInsideTheTopRightCornerAtEveryDpi) {
    const struct {
        Rect area;
        std::uint32_t dpi;
        Rect expected;
        std::int32_t ellipse;
    } cases[] = {
        {{0, 0, 1920, 1080}, 96, {1800, 24, 96, 96}, 20},
        {{0, 0, 1920, 1080}, 144, {1920 - 144 - 36, 36, 144, 144}, 30},
        {{-1920, -200, 1920, 1080}, 120, {-120 - 30, -200 + 30, 120, 120}, 25},
        // (100 × 20 + 48) ÷ 96 = 21: lengths round to the nearest pixel
        {{0, 0, 800, 600}, 100, {800 - 100 - 25, 25, 100, 100}, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(debug_text(c.area) + " at " + std::to_string(c.dpi));
        EXPECT_EQ(window_rect(c.area, c.dpi), c.expected);
        EXPECT_EQ(corner_ellipse(c.dpi), c.ellipse);
    }
}

// The label width is in pixels already and is not scaled, but its padding is: at 144 dpi a label
// of 150 needs 150 + 2 × 18 = 186. The minimum square wins over the area limit, so in an area 100
// wide the window starts at -20.
TEST(CountdownLayout, WindowWidensToTheLeftForItsLabel) {
    const struct {
        Rect area;
        std::uint32_t dpi;
        std::int32_t label_width;
        Rect expected;
    } cases[] = {
        {{0, 0, 1920, 1080}, 96, 0, {1800, 24, 96, 96}},
        {{0, 0, 1920, 1080}, 96, 72, {1800, 24, 96, 96}},  // 72 + 2 × 12 fits the square
        {{0, 0, 1920, 1080}, 96, 73, {1920 - 97 - 24, 24, 97, 96}},
        {{0, 0, 1920, 1080}, 96, 150, {1920 - 174 - 24, 24, 174, 96}},
        {{0, 0, 1920, 1080}, 144, 150, {1920 - 186 - 36, 36, 186, 144}},
        {{-1920, -200, 1920, 1080}, 120, 200, {-230 - 30, -200 + 30, 230, 120}},
        // never wider than the area between its margins, never below the square
        {{0, 0, 400, 300}, 96, 1000, {24, 24, 352, 96}},
        {{0, 0, 100, 100}, 96, 1000, {100 - 96 - 24, 24, 96, 96}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(debug_text(c.area) + " at " + std::to_string(c.dpi) + " for " +
                     std::to_string(c.label_width));
        EXPECT_EQ(window_rect(c.area, c.dpi, c.label_width), c.expected);
    }
}

// Rounding up shows 3 for the whole first second, and a deadline already passed gives 0 instead of
// a wrapped unsigned value.
TEST(CountdownLayout, SecondsLeftRoundUpAndStopAtZero) {
    using std::chrono::milliseconds;
    // The clock is read once, so the differences are exact and the test does not depend on its own
    // speed.
    const auto now = std::chrono::steady_clock::now();
    const struct {
        milliseconds left;
        std::uint32_t seconds;
    } cases[] = {{milliseconds(3000), 3}, {milliseconds(2999), 3}, {milliseconds(2001), 3},
                 {milliseconds(2000), 2}, {milliseconds(1), 1},    {milliseconds(0), 0},
                 {milliseconds(-500), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left.count());
        EXPECT_EQ(seconds_left(now, now + c.left), c.seconds);
    }
}

}  // namespace
}  // namespace mv_core::countdown
