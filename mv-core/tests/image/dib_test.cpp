/*
 * Compares what to_dib produces with device-independent bitmaps worked out by hand: a 40-byte
 * header, then rows of three bytes a pixel, padded to multiples of 4 and stored from the bottom
 * up.
 */
#include "mv-core/src/image/dib.h"

#include <gtest/gtest.h>

#include "mv-core/tests/image/test_images.h"

namespace mv_core::image {
namespace {

// Reads four bytes, lowest first. The top one is widened to unsigned before its shift, since as an
// int a value of 128 or more would reach the sign bit.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

TEST(ToDib, WritesTheHeaderAndOnePaddedPixel) {
    const Image one = testing::solid(1, 1, 0x10, 0x20, 0x30, 0x40);
    const std::vector<std::uint8_t> dib = to_dib(one.view());
    ASSERT_EQ(dib.size(), 44u);
    // Offset 12 covers two 16-bit fields at once: 1 plane in the low half, 24 bits per pixel in
    // the high half.
    const struct {
        std::size_t at;
        std::uint32_t value;
    } fields[] = {{0, 40},    {4, 1},  {8, 1}, {12, 1 | 24 << 16}, {16, 0}, {20, 4}, {24, 3780},
                  {28, 3780}, {32, 0}, {36, 0}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.at);
        EXPECT_EQ(u32_at(dib, f.at), f.value);
    }
    EXPECT_EQ(std::vector<std::uint8_t>(dib.begin() + 40, dib.end()),
              (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0}));
}

TEST(ToDib, StoresRowsBottomUpFromAStridedView) {
    // 2 × 2 pixels at (1, 0) of a 4 × 2 pattern.
    const Image wide = testing::pattern(4, 2);
    const ImageView view(wide.pixels().subspan(4), 16, 2, 2);
    const std::vector<std::uint8_t> dib = to_dib(view);
    // Two pixels take 6 bytes, padded to 8 in each row.
    ASSERT_EQ(dib.size(), 40u + 2 * 8);
    EXPECT_EQ(u32_at(dib, 20), 16u);
    const std::vector<std::uint8_t> rows(dib.begin() + 40, dib.end());
    // Pixel (x, y) of the pattern is (x, y, x ^ y); bottom row (y 1) first.
    EXPECT_EQ(rows, (std::vector<std::uint8_t>{1, 1, 0, 2, 1, 3, 0, 0,  //
                                               1, 0, 1, 2, 0, 2, 0, 0}));
}

}  // namespace
}  // namespace mv_core::image
