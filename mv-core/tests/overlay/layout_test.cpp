/*
 * Checks the arithmetic that places the overlay's magnifier, selection label, hint and crosshair
 * on a monitor. It starts with scale_px, which turns a length at 96 DPI into pixels, goes on to
 * place_magnifier alone, and ends with place_overlay_boxes, which works out the parts asked for in
 * an OverlayLayoutInput. Expected values are literal pixels in virtual-screen coordinates, so a
 * change to a gap, a rounding or a clamp shows up as a failing row.
 */
#include "mv-core/src/overlay/layout.h"

#include <gtest/gtest.h>

#include "mv-core/src/geometry/dpi_scale.h"

namespace mv_core::overlay {
namespace {

const Rect kMonitor{0, 0, 1920, 1080};

// The result is length × dpi / 96 to the nearest pixel: 13 at 144 DPI is 19.5 and gives 20, 1 at
// 120 DPI is 1.25 and gives 1. A DPI of 0 gives 0 and is not taken as 96.
TEST(DpiScale, RoundsHalfUp) {
    const struct {
        std::uint32_t dpi, length;
        std::int32_t expected;
    } cases[] = {
        {96, 13, 13}, {144, 13, 20}, {144, 2, 3}, {144, 1, 2},   {96, 1, 1},    {120, 1, 1},
        {96, 3, 3},   {144, 3, 5},   {192, 3, 6}, {144, 24, 36}, {144, 40, 60}, {0, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, " + std::to_string(c.length));
        EXPECT_EQ(geometry::scale_px(c.dpi, c.length), c.expected);
    }
}

// A cell is the zoom scaled by the DPI, at least 2 pixels: zoom 8 at 144 DPI gives 12. The number
// of cells depends on the zoom alone, about 120 / zoom made odd so that one cell is in the middle:
// zoom 4 gives 30, then 31. It does not fall below 5, which zoom 32 would otherwise do with 3.
TEST(PlaceMagnifier, CellsAndSizesFollowZoomAndDpi) {
    const struct {
        std::uint32_t dpi;
        std::int32_t zoom, cell, cells, info, gap;
    } cases[] = {
        {96, 2, 2, 61, 40, 24},   {96, 4, 4, 31, 40, 24},      {96, 8, 8, 15, 40, 24},
        {96, 16, 16, 7, 40, 24},  {144, 2, 3, 61, 60, 36},     {144, 4, 6, 31, 60, 36},
        {144, 8, 12, 15, 60, 36}, {144, 16, 24, 7, 60, 36},    {96, 1, 2, 120 | 1, 40, 24},
        {96, 32, 32, 5, 40, 24},  {96, 0, 2, 120 | 1, 40, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, zoom " + std::to_string(c.zoom));
        // The monitor is large enough that even the widest square stays clear of its edges, so no
        // flip disturbs the positions.
        const MagnifierLayout m = place_magnifier({100, 100}, {0, 0, 3840, 2160}, c.dpi, c.zoom);
        EXPECT_EQ(m.cell, c.cell);
        EXPECT_EQ(m.cells, c.cells);
        const std::int32_t size = c.cell * c.cells;
        EXPECT_EQ(m.zoom, (Rect{100 + c.gap, 100 + c.gap, size, size}));
        EXPECT_EQ(m.info, (Rect{100 + c.gap, 100 + c.gap + size, size, c.info}));
        EXPECT_EQ(m.box, (Rect{100 + c.gap, 100 + c.gap, size, size + c.info}));
    }
}

// At 96 DPI and zoom 8 the box is 15 × 8 = 120 wide and 120 + 40 = 160 high, 24 pixels from the
// cursor. With the cursor at x 1776 it ends at 1920 and just fits; at 1777 it flips to 1777 - 24 -
// 120 = 1633. The axes flip independently, and the edges are those of the given monitor, not of
// the virtual screen.
TEST(PlaceMagnifier, FlipsAwayFromEdgesAndStaysOnTheMonitor) {
    const struct {
        const char* name;
        Point cursor;
        Rect monitor;
        Rect box;
    } cases[] = {
        {"middle", {500, 400}, kMonitor, {524, 424, 120, 160}},
        {"10 px from the right edge", {1910, 400}, kMonitor, {1766, 424, 120, 160}},
        {"exactly fitting on the right", {1776, 400}, kMonitor, {1800, 424, 120, 160}},
        {"one pixel too far right", {1777, 400}, kMonitor, {1633, 424, 120, 160}},
        {"near the bottom", {500, 1000}, kMonitor, {524, 816, 120, 160}},
        {"bottom-right corner", {1919, 1079}, kMonitor, {1775, 895, 120, 160}},
        {"top-left corner", {0, 0}, kMonitor, {24, 24, 120, 160}},
        {"left monitor at negative x", {-10, 500}, {-1920, 0, 1920, 1080}, {-154, 524, 120, 160}},
        {"monitor smaller than the magnifier", {50, 50}, {0, 0, 100, 100}, {0, 0, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MagnifierLayout m = place_magnifier(c.cursor, c.monitor, 96, 8);
        EXPECT_EQ(m.box, c.box);
        EXPECT_EQ(m.zoom.x, c.box.x);
        EXPECT_EQ(m.zoom.y, c.box.y);
        EXPECT_EQ(m.zoom.w, 120);  // the square itself is never cut
        // Placed below the uncut square, so on the 100 × 100 monitor the strip starts at 120,
        // outside the box.
        EXPECT_EQ(m.info, (Rect{c.box.x, c.box.y + 120, 120, 40}));
    }
}

// Box and strip take the readout's width and the square is centred in them: 160 leaves 40 spare
// pixels, so the square moves right by 20, and 161 still gives 20. In the last row a box of 120
// would end at 1904 and fit, but one of 160 would end at 1944, so it flips to 1760 - 24 - 160 =
// 1576.
TEST(PlaceMagnifier, WidensTheBoxForAReadoutWiderThanTheSquare) {
    const struct {
        const char* name;
        Point cursor;
        std::int32_t readout;
        Rect box;
        std::int32_t zoom_x;
    } cases[] = {
        {"narrower readout keeps the square's width", {500, 400}, 100, {524, 424, 120, 160}, 524},
        {"wider readout widens box and strip", {500, 400}, 160, {524, 424, 160, 160}, 544},
        {"odd extra width", {500, 400}, 161, {524, 424, 161, 160}, 544},
        {"flips left by the wider box", {1760, 400}, 160, {1576, 424, 160, 160}, 1596},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MagnifierLayout m = place_magnifier(c.cursor, kMonitor, 96, 8, c.readout);
        EXPECT_EQ(m.box, c.box);
        EXPECT_EQ(m.zoom, (Rect{c.zoom_x, c.box.y, 120, 120}));
        EXPECT_EQ(m.info, (Rect{c.box.x, c.box.y + 120, c.box.w, 40}));
    }
}

// The label sits 6 pixels above the selection at 96 DPI: 100 - 25 - 6 = 69. If that would be above
// the monitor's top it goes inside the selection, 6 pixels from both edges. The result is then
// pushed back onto the monitor, so a selection starting at 1200 puts the label at 1080 - 25 =
// 1055, and a label wider than the monitor is cut to its width.
TEST(PlaceOverlayBoxes, PutsTheLabelAboveOrInsideTheSelection) {
    const struct {
        const char* name;
        std::uint32_t dpi;
        Rect selection;
        BoxSize label;
        Rect expected;
    } cases[] = {
        {"room above", 96, {100, 100, 300, 200}, {80, 25}, {100, 69, 80, 25}},
        {"exactly room above", 96, {100, 31, 300, 200}, {80, 25}, {100, 0, 80, 25}},
        {"no room above", 96, {100, 5, 300, 200}, {80, 25}, {106, 11, 80, 25}},
        {"144 dpi gap of 9", 144, {100, 100, 300, 200}, {120, 38}, {100, 53, 120, 38}},
        {"144 dpi inside", 144, {100, 20, 300, 200}, {120, 38}, {109, 29, 120, 38}},
        {"corner left of the monitor", 96, {-50, 300, 100, 100}, {80, 25}, {0, 269, 80, 25}},
        {"corner right of the monitor", 96, {1900, 500, 300, 200}, {80, 25}, {1840, 469, 80, 25}},
        {"below the monitor", 96, {100, 1200, 50, 50}, {80, 25}, {100, 1055, 80, 25}},
        {"label wider than the monitor", 96, {100, 100, 50, 50}, {2500, 25}, {0, 69, 1920, 25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayLayoutInput in;
        in.monitor = kMonitor;
        in.dpi = c.dpi;
        in.selection = c.selection;
        in.label = c.label;
        const OverlayLayout layout = place_overlay_boxes(in);
        EXPECT_EQ(layout.selection, c.selection);
        EXPECT_EQ(layout.label, c.expected);
        EXPECT_FALSE(layout.magnifier || layout.crosshair || layout.hint);
    }
}

// The hint is centred on its own monitor, 24 pixels from the top at 96 DPI: 1920 + (1280 - 600) /
// 2 = 2260 on the right one. On the 40-pixel monitor 24 + 30 would not fit, so it moves up to 10.
// A crosshair line is one scaled pixel, and 1.5 at 144 DPI rounds to 2.
TEST(PlaceOverlayBoxes, CentresTheHintAndSpansTheCrosshairOverOneMonitor) {
    const struct {
        const char* name;
        Rect monitor;
        std::uint32_t dpi;
        BoxSize hint;
        Rect expected_hint;
        std::int32_t line;
    } cases[] = {
        {"96 dpi", kMonitor, 96, {600, 30}, {660, 24, 600, 30}, 1},
        {"odd room truncates", kMonitor, 96, {601, 30}, {659, 24, 601, 30}, 1},
        {"right monitor at 144 dpi", {1920, 0, 1280, 1024}, 144, {600, 45}, {2260, 36, 600, 45}, 2},
        {"hint wider than the monitor", kMonitor, 96, {2000, 30}, {0, 24, 1920, 30}, 1},
        {"short monitor", {0, 0, 800, 40}, 96, {300, 30}, {250, 10, 300, 30}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayLayoutInput in;
        in.monitor = c.monitor;
        in.dpi = c.dpi;
        // Given relative to the monitor's corner, so on the right monitor the vertical line must
        // appear at 1960 and not at 40.
        in.cursor = {c.monitor.x + 40, c.monitor.y + 30};
        in.crosshair = true;
        in.hint = c.hint;
        const OverlayLayout layout = place_overlay_boxes(in);
        EXPECT_EQ(layout.hint, c.expected_hint);
        ASSERT_TRUE(layout.crosshair);
        EXPECT_EQ(layout.crosshair->horizontal,
                  (Rect{c.monitor.x, in.cursor.y, c.monitor.w, c.line}));
        EXPECT_EQ(layout.crosshair->vertical,
                  (Rect{in.cursor.x, c.monitor.y, c.line, c.monitor.h}));
        EXPECT_FALSE(layout.selection || layout.label || layout.magnifier);
    }
}

TEST(PlaceOverlayBoxes, NeedsASelectionForTheLabel) {
    OverlayLayoutInput in;
    in.monitor = kMonitor;
    // A label size without a selection is ignored, because the label's position comes from the
    // selection.
    in.label = BoxSize{80, 25};
    in.magnifier = true;
    in.zoom = 4;
    in.cursor = {300, 300};
    const OverlayLayout layout = place_overlay_boxes(in);
    EXPECT_FALSE(layout.label);
    ASSERT_TRUE(layout.magnifier);
    // The DPI of the input was left at its default, and the layout must match a direct call with
    // 96.
    EXPECT_EQ(*layout.magnifier, place_magnifier({300, 300}, kMonitor, 96, 4));
}

}  // namespace
}  // namespace mv_core::overlay
