/*
 * Checks the geometry that ties a click to its stored screenshot. scale_point moves a click from
 * the grabbed size to the stored size, and label_area gives the part of the image around a click,
 * or nothing when that part lies outside the image.
 */
#include "mv-core/src/steps/step_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mv_core::steps {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(ScalePoint, RoundsHalfAwayFromZeroAndSaturates) {
    // Halves move away from zero: 1 × 0.5 gives 1 and -3 × 0.5 = -1.5 gives -2, while -5 × 0.25 =
    // -1.25 gives -1. Results beyond 32 bits stop at the limits, and a NaN factor gives 0.
    const struct {
        Point point;
        float factor;
        Point expected;
    } cases[] = {
        {{3000, 1500}, 2560.0F / 3840.0F, {2000, 1000}},  // a 4K grab stored at 2560 × 1440
        {{1, -1}, 0.5F, {1, -1}},
        {{3, -3}, 0.5F, {2, -2}},
        {{-5, 5}, 0.25F, {-1, 1}},
        {{0, 7}, 1.0F, {0, 7}},
        {{kMax, kMin}, 4.0F, {kMax, kMin}},
        {{100, -100}, std::numeric_limits<float>::infinity(), {kMax, kMin}},
        {{100, 100}, std::nanf(""), {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " x " << c.factor);
        EXPECT_EQ(scale_point(c.point, c.factor), c.expected);
    }
}

TEST(LabelArea, CentresOnTheClickWithinTheImage) {
    // The area is 640 × 180 around the click, cut to the image. At (10, 20) it would span x from
    // -310 to 330 and y from -70 to 110, which leaves 330 × 110 at the origin. At y = 1170 its top
    // is 1080, just past the last row, so nothing is left. With kMin and kMax, the edges no longer
    // fit in 32 bits.
    const struct {
        std::uint32_t width, height;
        Point point;
        std::optional<Rect> area;
    } cases[] = {
        {1920, 1080, {960, 540}, Rect{640, 450, 640, 180}},
        {1920, 1080, {10, 20}, Rect{0, 0, 330, 110}},
        {1920, 1080, {1919, 1079}, Rect{1599, 989, 321, 91}},
        {300, 100, {150, 50}, Rect{0, 0, 300, 100}},
        {1920, 1080, {-400, 500}, std::nullopt},
        {1920, 1080, {2300, 500}, std::nullopt},
        {1920, 1080, {500, 1170}, std::nullopt},
        {1920, 1080, {kMax, kMax}, std::nullopt},
        {1920, 1080, {kMin, kMin}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        const auto area = label_area(c.width, c.height, c.point);
        // Must stop the test on a mismatch, since c.area is read below whenever area holds a
        // value.
        ASSERT_EQ(area.has_value(), c.area.has_value());
        if (area) {
            EXPECT_EQ(area->x, c.area->x);
            EXPECT_EQ(area->y, c.area->y);
            EXPECT_EQ(area->w, c.area->w);
            EXPECT_EQ(area->h, c.area->h);
        }
    }
}

}  // namespace
}  // namespace mv_core::steps
