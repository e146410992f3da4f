/*
 * Pins the arithmetic that places a window: scaling logical lengths to a DPI, and centring a
 * frame, borders included, in a work area. Tables of numbers are enough, as no window is involved.
 */
#include "app/src/shell/placement.h"

#include <gtest/gtest.h>

#include <climits>

namespace mirvane_lib::shell {
namespace {

// The factor is dpi / 96: 820 at 120 gives 1025, and 1 at 144 gives 1.5, rounded to 2. A dpi of 0
// leaves the value unscaled, and results beyond the int range stop at its ends.
TEST(ToPhysical, ScalesByDpiRoundingHalvesAwayFromZero) {
    const struct {
        int logical;
        unsigned dpi;
        int physical;
    } cases[] = {
        {1040, 96, 1040},        {1040, 120, 1300}, {1040, 144, 1560}, {820, 120, 1025},
        {700, 168, 1225},        {1, 144, 2},       {3, 144, 5},       {1, 120, 1},
        {-1, 144, -2},           {0, 192, 0},       {100, 0, 100},     {INT_MAX, 192, INT_MAX},
        {INT_MIN, 192, INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.logical << " at " << c.dpi);
        EXPECT_EQ(to_physical(c.logical, c.dpi), c.physical);
    }
}

// In the first row the outer width is 1040 + 8 + 8 = 1056, which leaves 864 of 1920 and a left
// edge of 432. Odd remainders round down, and an oversized frame starts at the work area's own
// edge.
TEST(CentredFrame, CentresTheOuterFrameInTheWorkArea) {
    const FrameInsets titled{8, 31, 8, 8};
    const struct {
        const char* name;
        PhysicalSize inner;
        FrameInsets insets;
        PhysicalRect work;
        PhysicalRect frame;
    } cases[] = {
        {"main at 96 dpi", {1040, 700}, titled, {0, 0, 1920, 1040}, {432, 150, 1056, 739}},
        {"main at 150%",
         {1560, 1050},
         {11, 45, 11, 11},
         {0, 0, 2880, 1560},
         {649, 227, 1582, 1106}},
        {"monitor left of primary", {100, 100}, {}, {-1920, 0, 1920, 1080}, {-1010, 490, 100, 100}},
        {"work area below a top taskbar",
         {100, 100},
         {},
         {0, 40, 1000, 1000},
         {450, 490, 100, 100}},
        {"odd spare pixel", {101, 101}, {}, {0, 0, 200, 200}, {49, 49, 101, 101}},
        {"larger than the work area", {1180, 800}, titled, {0, 0, 1024, 728}, {0, 0, 1196, 839}},
        {"taller only", {100, 900}, {}, {10, 20, 800, 600}, {360, 20, 100, 900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(centred_frame(c.inner, c.insets, c.work), c.frame);
    }
}

}  // namespace
}  // namespace mirvane_lib::shell
