#include <gtest/gtest.h>

#include "mv-core/src/image/image.h"
#include "mv-core/tests/image/test_images.h"

namespace mv_core::image {
namespace {

using testing::bytes_at;
using testing::solid;

TEST(ImageDrawRing, BlendsByCoverageAndKeepsTheFourthByte) {
    Image image = solid(40, 40, 0, 0, 0, 7);
    image.draw_ring(20.5f, 20.5f, 10.0f, 2.0f, 0xFF8000, 0.0f);
    // Pixel centres on row 20 lie |x − 20| from the centre.
    const struct {
        std::uint32_t x;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {30, {0x00, 0x80, 0xFF, 7}},                      // on the ring: coverage 1
        {31, {0, 64, 128, 7}},                            // coverage 0.5: round(127.5) = 128
        {29, {0, 64, 128, 7}},       {32, {0, 0, 0, 7}},  // coverage −0.5: untouched
        {20, {0, 0, 0, 7}},                               // the inside, fill 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(bytes_at(image, c.x, 20), c.bytes);
    }
}

TEST(ImageDrawRing, FillsTheInsideTranslucently) {
    Image image = solid(40, 40, 100, 100, 100);
    image.draw_ring(20.0f, 20.0f, 10.0f, 2.0f, 0x0000FF, 0.25f);
    // 0.25 × 255 + 0.75 × 100 = 138.75 → 139 in blue; 75 elsewhere.
    EXPECT_EQ(bytes_at(image, 20, 20), (std::vector<std::uint8_t>{139, 75, 75, 0}));
}

TEST(ImageDrawRing, ClipsToTheImage) {
    Image outside = solid(10, 10, 5, 5, 5);
    outside.draw_ring(-50.0f, 100.0f, 5.0f, 2.0f, 0xFFFFFF, 1.0f);
    EXPECT_EQ(outside, solid(10, 10, 5, 5, 5));

    // Centred on the corner: only its quarter inside the image is drawn.
    Image corner = solid(10, 10, 0, 0, 0);
    corner.draw_ring(0.0f, 0.0f, 5.0f, 1.0f, 0xFFFFFF, 0.0f);
    EXPECT_EQ(bytes_at(corner, 4, 0)[0], 135);  // distance 4.53: coverage 0.53
    EXPECT_EQ(bytes_at(corner, 0, 0), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace mv_core::image
