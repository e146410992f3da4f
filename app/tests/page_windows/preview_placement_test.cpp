/*
 * Checks where the preview card lands for given monitors, and how fractions become whole pixels.
 * Each placement test builds monitor records through a small helper, hands them to place_preview
 * or preview_monitor and compares the result with fixed numbers. One sum lies behind them: the
 * card is 360 x 268 with a margin of 16 at 96 dpi, all three scale with dpi / 96, and the position
 * is the work area's far edge less the margin and the card. No real display is queried and the
 * tests share no state.
 */
#include "app/src/page_windows/preview_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace mirvane_lib::page_windows {
namespace {

using mv_core::Rect;
using mv_core::screen::MonitorInfo;

// The work area is an origin and an extent, like the monitor rectangle, not two corners. A dpi of
// 0 stands for an unknown one.
MonitorInfo monitor(Rect rect, Rect work, std::uint32_t dpi, bool primary = false) {
    MonitorInfo info;
    info.rect = rect;
    info.work = work;
    info.dpi = dpi;
    info.primary = primary;
    return info;
}

// 2.5 to 3 rules out rounding to even, and -2.5 to -3 rules out adding a half and rounding down.
// Values beyond int stop at its limits, because casting such a double to int is undefined
// behaviour in C++.
TEST(RoundToInt, RoundsHalvesAwayFromZeroAndSaturates) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // Near the limits, 2147483647.4 rounds to the largest int itself, while -2147483648.6 would
    // become -2147483649, one below the smallest int, and is clamped.
    const struct {
        double value;
        int rounded;
    } cases[] = {
        {0.0, 0},
        {0.5, 1},
        {-0.5, -1},
        {1.49999, 1},
        {2.5, 3},
        {-2.5, -3},
        {357.5, 358},
        {-357.5, -358},
        {21.333, 21},
        {1e300, kMax},
        {-1e300, kMin},
        {2147483647.4, kMax},
        {-2147483648.6, kMin},
        {std::numeric_limits<double>::infinity(), kMax},
        {-std::numeric_limits<double>::infinity(), kMin},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(round_to_int(c.value), c.rounded);
    }
}

// One monitor per case; the card hugs the work area's bottom-right corner
// whichever edge the taskbar is on and wherever the monitor sits.
TEST(PlacePreview, HugsTheWorkAreaCornerAtEveryScaleAndTaskbarEdge) {
    // A taskbar at the bottom or right only shortens the work area; one at the left or top also
    // moves its origin. With 62 pixels taken at the left, 62 + 1858 is still 1920, so x stays 1920
    // - 16 - 360 = 1544.
    const struct {
        const char* name;
        Rect rect;
        Rect work;
        std::uint32_t dpi;
        // Size first, then the top-left corner.
        PreviewPlacement expected;
    } cases[] = {
        // The two examples worked out by hand: 1920 x 1040 work area.
        {"96 dpi, taskbar bottom",
         {0, 0, 1920, 1080},
         {0, 0, 1920, 1040},
         96,
         {{360, 268}, {1544, 756}}},
        {"144 dpi, taskbar bottom",
         {0, 0, 1920, 1080},
         {0, 0, 1920, 1040},
         144,
         {{540, 402}, {1356, 614}}},
        // 120 dpi: 450 x 335, margin 20.
        {"120 dpi, taskbar bottom",
         {0, 0, 1920, 1080},
         {0, 0, 1920, 1040},
         120,
         {{450, 335}, {1450, 685}}},
        // 192 dpi: 720 x 536, margin 32, on a 4K monitor.
        {"192 dpi, taskbar bottom",
         {0, 0, 3840, 2160},
         {0, 0, 3840, 2080},
         192,
         {{720, 536}, {3088, 1512}}},
        {"96 dpi, taskbar right",
         {0, 0, 1920, 1080},
         {0, 0, 1858, 1080},
         96,
         {{360, 268}, {1482, 796}}},
        {"96 dpi, taskbar left",
         {0, 0, 1920, 1080},
         {62, 0, 1858, 1080},
         96,
         {{360, 268}, {1544, 796}}},
        {"96 dpi, taskbar top",
         {0, 0, 1920, 1080},
         {0, 40, 1920, 1040},
         96,
         {{360, 268}, {1544, 796}}},
        {"120 dpi, taskbar top",
         {0, 0, 2560, 1440},
         {0, 60, 2560, 1380},
         120,
         {{450, 335}, {2090, 1085}}},
        {"144 dpi, taskbar right",
         {0, 0, 2560, 1440},
         {0, 0, 2486, 1440},
         144,
         {{540, 402}, {1922, 1014}}},
        {"192 dpi, taskbar left",
         {0, 0, 3840, 2160},
         {96, 0, 3744, 2160},
         192,
         {{720, 536}, {3088, 1592}}},
        // Monitors left of and above the primary have negative origins.
        {"left of the primary, 96 dpi",
         {-1920, 0, 1920, 1080},
         {-1920, 0, 1920, 1040},
         96,
         {{360, 268}, {-376, 756}}},
        {"above the primary, 144 dpi",
         {0, -1440, 2560, 1440},
         {0, -1440, 2560, 1380},
         144,
         {{540, 402}, {1996, -486}}},
        {"up and left, taskbar left, 120 dpi",
         {-2560, -1440, 2560, 1440},
         {-2500, -1440, 2500, 1440},
         120,
         {{450, 335}, {-470, -355}}},
        {"up and left, taskbar top, 192 dpi",
         {-3840, -2160, 3840, 2160},
         {-3840, -2080, 3840, 2080},
         192,
         {{720, 536}, {-752, -568}}},
        // 168 dpi (175 %): 630 x 469, margin 28.
        {"175 %", {0, 0, 2880, 1620}, {0, 0, 2880, 1572}, 168, {{630, 469}, {2222, 1075}}},
        // 108 dpi (112.5 %): 405 x 301.5 -> 302, margin 18.
        {"112.5 %, a half rounds up",
         {0, 0, 1920, 1080},
         {0, 0, 1920, 1040},
         108,
         {{405, 302}, {1497, 720}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MonitorInfo> monitors = {monitor(c.rect, c.work, c.dpi, true)};
        const PreviewPlacement placed = place_preview(monitors, std::nullopt);
        EXPECT_EQ(placed, c.expected);
        // Inside the work area, away from the taskbar.
        EXPECT_GE(placed.position.x, c.work.x);
        EXPECT_GE(placed.position.y, c.work.y);
        // The origin has to be added for negative monitors: at -1920 the right edge is -1920 +
        // 1920 = 0, and the card ends at -376 + 360 = -16, one margin short of it.
        EXPECT_LE(placed.position.x + placed.size.width, c.work.x + c.work.w);
        EXPECT_LE(placed.position.y + placed.size.height, c.work.y + c.work.h);
    }
}

TEST(PlacePreview, ChoosesTheNamedMonitorElseThePrimaryElseTheFirst) {
    const MonitorInfo left = monitor({-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1040}, 96);
    const MonitorInfo primary = monitor({0, 0, 2560, 1440}, {0, 0, 2560, 1400}, 144, true);
    const MonitorInfo right = monitor({2560, 0, 1920, 1080}, {2560, 0, 1920, 1080}, 120);
    // preview_monitor returns a pointer into the vector it was given and the cases compare
    // addresses, so both vectors must outlive the table and keep their size.
    const std::vector<MonitorInfo> three = {left, primary, right};
    const std::vector<MonitorInfo> none_primary = {right, left};
    const struct {
        const char* name;
        const std::vector<MonitorInfo>* monitors;
        // An index at or past the count acts like no index: 3 in a list of three gives the
        // primary, 7 in a list of two without a primary gives entry 0.
        std::optional<std::uint64_t> index;
        const MonitorInfo* chosen;
    } cases[] = {
        {"index 0", &three, 0, &three[0]},
        {"index 2", &three, 2, &three[2]},
        {"no index: the primary", &three, std::nullopt, &three[1]},
        {"index equal to the count: the primary", &three, 3, &three[1]},
        {"a huge index: the primary", &three, ~std::uint64_t{0}, &three[1]},
        {"no primary: the first", &none_primary, 7, &none_primary[0]},
        {"no primary, no index: the first", &none_primary, std::nullopt, &none_primary[0]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preview_monitor(*c.monitors, c.index), c.chosen);
    }
    // The card follows the chosen monitor: 450 x 335 at 120 dpi, margin 20.
    EXPECT_EQ(place_preview(three, 2), (PreviewPlacement{{450, 335}, {4010, 725}}));
}

TEST(PlacePreview, FallsBackToAFullHdWorkAreaWithoutMonitorsOrDpi) {
    // With no monitor there is nothing to point to. place_preview then works from a 1920 x 1040
    // area at 96 dpi, whatever index was asked for.
    EXPECT_EQ(preview_monitor({}, 0), nullptr);
    EXPECT_EQ(place_preview({}, std::nullopt), (PreviewPlacement{{360, 268}, {1544, 756}}));
    EXPECT_EQ(place_preview({}, 3), (PreviewPlacement{{360, 268}, {1544, 756}}));
    // An unknown DPI is 100 %, not a card of no size.
    const std::vector<MonitorInfo> unknown = {
        monitor({0, 0, 1280, 1024}, {0, 0, 1280, 984}, 0, true)};
    // 1280 - 16 - 360 = 904 and 984 - 16 - 268 = 700.
    EXPECT_EQ(place_preview(unknown, std::nullopt), (PreviewPlacement{{360, 268}, {904, 700}}));
}

TEST(PlacePreview, FarOffWorkAreasSaturateInsteadOfWrapping) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // The right edge is kMax - 10 + kMax, about twice the largest int, so adding it up in int
    // would overflow. Less 376 it is still past kMax.
    const std::vector<MonitorInfo> far_right = {
        monitor({kMax - 10, 0, 10, 10}, {kMax - 10, kMax - 10, kMax, kMax}, 96, true)};
    const PreviewPlacement placed = place_preview(far_right, std::nullopt);
    EXPECT_EQ(placed.position, (mirvane_lib::shell::PhysicalPosition{kMax, kMax}));
    // The far edge is kMin + 10; taking off 16 + 360 lands 366 below the smallest int.
    const std::vector<MonitorInfo> far_left = {
        monitor({kMin, kMin, 10, 10}, {kMin, kMin, 10, 10}, 96, true)};
    EXPECT_EQ(place_preview(far_left, std::nullopt).position,
              (mirvane_lib::shell::PhysicalPosition{kMin, kMin}));
}

}  // namespace
}  // namespace mirvane_lib::page_windows
