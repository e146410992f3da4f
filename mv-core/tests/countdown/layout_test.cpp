#include "mv-core/src/countdown/layout.h"

#include <gtest/gtest.h>

namespace mv_core::countdown_layout {
namespace {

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

TEST(CountdownLayout, SecondsLeftRoundUpAndStopAtZero) {
    using std::chrono::milliseconds;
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
}  // namespace mv_core::countdown_layout
