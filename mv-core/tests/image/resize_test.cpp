/*
 * Checks resize_to_fit on small images with results worked out by hand. The tests cover the output
 * size first, then the exact copy when nothing shrinks, the block averages, and a view into a
 * larger buffer.
 */
#include "mv-core/src/image/resize.h"

#include <gtest/gtest.h>

#include "mv-core/tests/image/test_images.h"

namespace mv_core::image {
namespace {

using testing::bytes_at;
using testing::pattern;
using testing::solid;

TEST(ResizeToFit, KeepsTheAspectRatioAndNeverEnlarges) {
    const struct {
        std::uint32_t w, h, max_w, max_h, out_w, out_h;
    } cases[] = {
        {4000, 1000, 1000, 1000, 1000, 250},
        {800, 600, 1920, 1080, 800, 600},
        {1000, 1, 10, 10, 10, 1},
        {3, 1, 1, 1, 1, 1},
        {5, 5, 0, 0, 1, 1},
        {10, 3, 5, 100, 5, 2},  // 1.5 rounds up
        {7, 7, 7, 3, 3, 3},
    };
    // 4000x1000 into 1000x1000 scales by a quarter, giving 1000x250. A side never falls below 1:
    // 1000x1 into 10x10 would be 0.01 high, and a 0x0 box still gives 1x1.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " into " +
                     std::to_string(c.max_w) + "x" + std::to_string(c.max_h));
        const Image out = resize_to_fit(solid(c.w, c.h, 1, 2, 3).view(), c.max_w, c.max_h);
        EXPECT_EQ(out.width(), c.out_w);
        EXPECT_EQ(out.height(), c.out_h);
    }
}

TEST(ResizeToFit, AnUnchangedSizeIsAnExactCopy) {
    const Image source = pattern(8, 6);  // fourth byte 9 survives a copy
    // Averaging would set the fourth byte to 255, so equality also shows that this path was not
    // taken.
    EXPECT_EQ(resize_to_fit(source.view(), 100, 100), source);
}

TEST(ResizeToFit, AveragesBlocksTruncatingAndSetsTheFourthByte) {
    std::vector<std::uint8_t> px = {10, 0, 255, 1, 20, 1, 255, 2, 31, 1, 254, 3};
    const Image three = *Image::from_raw(3, 1, std::move(px));
    const Image one = resize_to_fit(three.view(), 1, 1);
    ASSERT_EQ(one.width(), 1u);
    // Blue is 61 / 3 = 20.33, green 2 / 3 and red 764 / 3 = 254.67, cut to 20, 0 and 254.
    EXPECT_EQ(bytes_at(one, 0, 0), (std::vector<std::uint8_t>{20, 0, 254, 255}));

    // 4 × 4 into 2 × 2: each output pixel is one 2 × 2 quarter.
    const Image quarters = resize_to_fit(pattern(4, 4).view(), 2, 2);
    EXPECT_EQ(bytes_at(quarters, 0, 0), (std::vector<std::uint8_t>{0, 0, 0, 255}));  // x,y in 0..1
    EXPECT_EQ(bytes_at(quarters, 1, 1), (std::vector<std::uint8_t>{2, 2, 0, 255}));  // 2..3 → 2.5
}

TEST(ResizeToFit, ReadsOnlyTheViewOfALargerBuffer) {
    Image inner = solid(10, 10, 200, 200, 200);
    // The view covers the 4 × 4 block at (2, 2), painted 40.
    auto px = inner.mutable_pixels();
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) std::fill_n(&px[(y * 10 + x) * 4], 3, 40);
    // The stride stays 40 bytes, the buffer's full row, though the view's rows hold 16; stepping
    // by 16 would mix in the surrounding 200s and lift the average above 40.
    const ImageView view(inner.pixels().subspan((2 * 10 + 2) * 4), 40, 4, 4);
    const Image out = resize_to_fit(view, 1, 1);
    EXPECT_EQ(bytes_at(out, 0, 0), (std::vector<std::uint8_t>{40, 40, 40, 255}));
}

}  // namespace
}  // namespace mv_core::image
