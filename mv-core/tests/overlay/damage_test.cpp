#include "mv-core/src/overlay/damage.h"

#include <gtest/gtest.h>

namespace mv_core::overlay {
namespace {

// Framed parts grow by the margin and a pixel; the label and hint boxes,
// whose fill may reach a pixel past them, by one pixel.
TEST(DamageRects, GrowsFramedPartsAndBoxesAndKeepsTheOrder) {
    OverlayLayout layout;
    layout.selection = Rect{10, 10, 100, 50};
    layout.label = Rect{10, -20, 60, 20};
    layout.magnifier =
        MagnifierLayout{{200, 200, 120, 160}, {200, 200, 120, 120}, {200, 320, 120, 40}, 8, 15};
    layout.crosshair = Crosshair{{0, 250, 1920, 1}, {250, 0, 1, 1080}};
    layout.hint = Rect{660, 24, 600, 30};
    const std::vector<Rect> expected = {{5, 5, 110, 60},   {9, -21, 62, 22},  {195, 195, 130, 170},
                                        {0, 250, 1920, 1}, {250, 0, 1, 1080}, {659, 23, 602, 32}};
    EXPECT_EQ(damage_rects(layout, 4), expected);
}

TEST(DamageRects, LeavesOutAbsentPartsAndNeverGoesNegative) {
    EXPECT_TRUE(damage_rects({}, 4).empty());
    OverlayLayout layout;
    layout.selection = Rect{10, 10, 2, 2};
    EXPECT_EQ(damage_rects(layout, -3), (std::vector<Rect>{{12, 12, 0, 0}}));
    layout.hint = Rect{0, 0, 5, 5};
    EXPECT_EQ(damage_rects(layout, 0).size(), 2u);
}

}  // namespace
}  // namespace mv_core::overlay
