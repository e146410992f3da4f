/*
 * Checks the arithmetic behind a pinned image's window with tables of inputs and results: window
 * size, zoom by wheel, the window's position while zooming, opacity, and the length of a pixel
 * buffer. The functions take plain values and return results without a window. Zooming chains two
 * of them: wheel_scale proposes a scale and clamp_scale bounds it, with the previous scale as
 * fallback.
 */
#include "mv-core/src/pin/maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mv_core::pin {
namespace {

// Each side is scaled, rounded, raised to at least 8, then widened by 2 for the frame: 100 x 2.5 +
// 2 = 252. The 12.5 case tells the rounding rules apart, since rounding halves to even would give
// 14, not 15. The last case must stop at the largest 32-bit value instead of overflowing.
TEST(PinMaths, WindowSizeKeepsEightPixelsAndAddsTheFrame) {
    const struct {
        std::uint32_t width, height;
        float scale;
        Size size;
    } cases[] = {
        {5, 3, 1.0f, {10, 10}},
        {100, 50, 1.0f, {102, 52}},
        {100, 50, 0.1f, {12, 10}},
        {100, 50, 2.5f, {252, 127}},
        {3, 3, 8.0f, {26, 26}},
        {1, 1, 8.0f, {10, 10}},
        {5, 5, 1.1f, {10, 10}},    // 5.5 rounds to 6, still below 8
        {15, 25, 0.5f, {10, 15}},  // 7.5 and 12.5 round away from zero
        {4000000000u, 1, 8.0f, {std::numeric_limits<std::int32_t>::max(), 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.scale);
        EXPECT_EQ(window_size(c.width, c.height, c.scale), c.size);
    }
}

TEST(PinMaths, ZoomStaysWithinItsLimits) {
    float scale = 1.0f;
    for (int i = 0; i < 9; ++i) scale = clamp_scale(wheel_scale(scale, kWheelDelta), scale);
    EXPECT_NEAR(scale, 2.3579477f, 1e-5f);
    for (int i = 0; i < 40; ++i) scale = clamp_scale(wheel_scale(scale, kWheelDelta), scale);
    EXPECT_EQ(scale, 8.0f);
    for (int i = 0; i < 80; ++i) scale = clamp_scale(wheel_scale(scale, -kWheelDelta), scale);
    EXPECT_EQ(scale, 0.1f);
    EXPECT_NEAR(wheel_scale(1.0f, 3 * kWheelDelta), 1.331f, 1e-5f);
    EXPECT_NEAR(wheel_scale(1.0f, kWheelDelta / 2), std::sqrt(1.1f), 1e-5f);  // fine wheels
    // NaN fails ordinary comparisons and could slip through a clamp, so the previous scale is
    // kept.
    EXPECT_EQ(clamp_scale(std::nanf(""), 2.0f), 2.0f);
    EXPECT_EQ(clamp_scale(100.0f, 2.0f), 8.0f);
}

// The frame takes one pixel before the image, so the cursor is 140 - 99 - 1 = 40 pixels into it.
// At double scale that is 80, and the new left edge is 140 - 80 - 1 = 59.
TEST(PinMaths, AnchoredZoomKeepsThePointUnderTheCursor) {
    // The pin's window at (99, 199); the cursor over image pixel (40, 20).
    const Position origin{99, 199};
    const Position cursor{140, 220};
    const Position moved = anchored_origin(origin, cursor, 1.0f, 2.0f);
    EXPECT_EQ(moved, (Position{59, 179}));  // pixel (40, 20) now spans 80..81, 40..41
    EXPECT_EQ(anchored_origin(moved, cursor, 2.0f, 1.0f), origin);
    EXPECT_EQ(anchored_origin(origin, {99 + 1, 199 + 1}, 1.0f, 3.0f), origin);  // the first pixel
    EXPECT_EQ(anchored_origin(origin, cursor, 1.0f, 1.0f), origin);
    // 41 ÷ 1 × 1.1 = 45.1 → 45; 21 × 1.1 = 23.1 → 23.
    EXPECT_EQ(anchored_origin(origin, {141, 221}, 1.0f, 1.1f), (Position{95, 197}));
}

// The step is delta x 25 / 120, cut toward zero: 60 gives 12, so 100 becomes 112 or 88, and a
// delta of 4 changes nothing. The result stays within 50 and 255.
TEST(PinMaths, CtrlWheelStepsAlphaByTwentyFive) {
    const struct {
        int alpha, delta, result;
    } cases[] = {
        {255, -120, 230}, {230, 120, 255}, {255, 120, 255}, {60, -120, 50}, {50, -120, 50},
        {100, -240, 50},  {100, 60, 112},  {100, -60, 88},  {100, 4, 100},  {255, -1200, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alpha << " by " << c.delta);
        EXPECT_EQ(wheel_alpha(static_cast<std::uint8_t>(c.alpha), c.delta), c.result);
    }
}

// A level is marked when the alpha lies close to it, not only on an exact match: 200 still marks
// 80, whose own alpha is 204. An alpha of 50 marks nothing, although 40 is the nearest level.
TEST(PinMaths, OpacityLevelsAndTheirMarks) {
    EXPECT_EQ(alpha_for_level(100), 255);
    EXPECT_EQ(alpha_for_level(80), 204);
    EXPECT_EQ(alpha_for_level(60), 153);
    EXPECT_EQ(alpha_for_level(40), 102);
    const struct {
        int alpha;
        bool marked[4];  // 100, 80, 60, 40
    } cases[] = {
        {255, {true, false, false, false}},  {204, {false, true, false, false}},
        {153, {false, false, true, false}},  {102, {false, false, false, true}},
        {230, {false, false, false, false}},  // 90 %
        {200, {false, true, false, false}},   // 78 %, the click-through alpha
        {50, {false, false, false, false}},
    };
    const int levels[] = {100, 80, 60, 40};
    for (const auto& c : cases) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " level " << levels[i]);
            EXPECT_EQ(level_marked(levels[i], static_cast<std::uint8_t>(c.alpha)), c.marked[i]);
        }
    }
    EXPECT_EQ(click_through_alpha(255), 200);
    EXPECT_EQ(click_through_alpha(153), 153);
}

// The length must equal width x height x 4, so 5 x 3 needs 60. In the last case the expected
// length wraps to the same value as a wrapped product would, so comparing the two isn't enough;
// overflow itself must be refused.
TEST(PinMaths, PixelsFitOnlyTheExactLength) {
    const struct {
        std::uint32_t width, height;
        std::uint64_t length;
        bool fits;
    } cases[] = {
        {5, 3, 60, true},
        {5, 3, 59, false},
        {5, 3, 61, false},
        {0, 3, 0, true},
        {65536, 16384, 0, false},  // 2^32 bytes: 0 in 32 bits
        {65536, 16384, 1ull << 32, true},
        {0xFFFFFFFF, 0xFFFFFFFF, 4, false},  // the product wraps even in 64 bits
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE00000001ull * 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " len " << c.length);
        EXPECT_EQ(pixels_fit(c.width, c.height, c.length), c.fits);
    }
}

}  // namespace
}  // namespace mv_core::pin
