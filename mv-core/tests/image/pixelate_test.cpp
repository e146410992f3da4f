#include <gtest/gtest.h>

#include "mv-core/src/image/image.h"
#include "mv-core/tests/image/test_images.h"

namespace mv_core::image {
namespace {

using testing::bytes_at;
using testing::pattern;
using testing::solid;

TEST(ImagePixelate, AveragesBlocksCutShortAtTheEdges) {
    Image image = pattern(7, 7);
    image.pixelate({1, 1, 5, 5}, 2);  // blocks of 2, 2 and 1 in each direction
    const struct {
        std::uint32_t x, y;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {1, 1, {1, 1, 1, 255}},  // x and y 1..2; red (0 + 3 + 3 + 0) / 4
        {2, 2, {1, 1, 1, 255}},
        {5, 1, {5, 1, 5, 255}},  // the last column is 1 wide: red (4 + 7) / 2
        {5, 5, {5, 5, 0, 255}},  // a single pixel
        {0, 0, {0, 0, 0, 9}},    // outside: unchanged
        {6, 6, {6, 6, 0, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(bytes_at(image, c.x, c.y), c.bytes);
    }
}

TEST(ImagePixelate, BlockSizesBelowTwoBecomeTwoAndEmptyAreasChangeNothing) {
    for (std::uint32_t block : {0u, 1u, 2u}) {
        SCOPED_TRACE(block);
        Image image = pattern(4, 4);
        image.pixelate({0, 0, 4, 4}, block);
        EXPECT_EQ(bytes_at(image, 0, 0), bytes_at(image, 1, 1));
        EXPECT_NE(bytes_at(image, 1, 1), bytes_at(image, 2, 2));
    }
    const Rect empty[] = {{0, 0, 0, 4}, {4, 0, 2, 2}, {-3, 0, 3, 3}, {0, 0, 4, -1}};
    for (const Rect& rect : empty) {
        SCOPED_TRACE(debug_text(rect));
        Image image = pattern(4, 4);
        image.pixelate(rect, 2);
        EXPECT_EQ(image, pattern(4, 4));
    }
}

// One block of 4096 × 4097 white pixels sums 255 × 16,781,312 per channel,
// beyond 32 bits: a 32-bit sum would wrap and give a dark average.
TEST(ImagePixelate, AveragesBlocksWhoseSumsExceed32Bits) {
    Image image = solid(4096, 4097, 255, 254, 253);
    image.pixelate({0, 0, 4096, 4097}, 5000);
    EXPECT_EQ(bytes_at(image, 0, 0), (std::vector<std::uint8_t>{255, 254, 253, 255}));
    EXPECT_EQ(bytes_at(image, 4095, 4096), (std::vector<std::uint8_t>{255, 254, 253, 255}));
}

}  // namespace
}  // namespace mv_core::image
