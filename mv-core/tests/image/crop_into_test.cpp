/*
 * Checks that cropping into a buffer the caller hands over gives the right pixels and reuses that
 * buffer's memory. The first test runs a table of rectangles against buffers of several sizes and
 * compares the bytes with the pattern's formula, or expects EmptySelection where nothing is
 * visible. The second watches the heap with an AllocationProbe and takes ImageView::crop as the
 * reference result.
 */
#include "mv-core/src/image/crop_into.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "mv-core/tests/image/allocation_probe.h"
#include "mv-core/tests/image/test_images.h"

namespace mv_core::image {
namespace {

TEST(CropInto, GivesTheCropsPixelsWhateverTheBuffer) {
    // A view with a stride wider than its rows, so that the copy must skip.
    const Image big = testing::pattern(9, 7);
    // Skipping one row and one pixel puts the view's origin at pixel (1, 1) of the pattern. A row
    // is 24 bytes of a 36-byte stride, so 12 bytes lie between rows.
    const ImageView view(big.pixels().subspan(9 * 4 + 4), 9 * 4, 6, 5);
    // The visible part is the rectangle clipped to the 6 × 5 view: {-3, -2, 5, 4} spans x -3..1
    // and y -2..1, which leaves {0, 0, 2, 2}. A right edge of 2 + INT_MAX does not fit an int, and
    // INT_MIN + INT_MAX is -1, left of the view.
    const struct {
        Rect rect;
        std::optional<Rect> visible;
    } cases[] = {
        {{0, 0, 6, 5}, Rect{0, 0, 6, 5}},
        {{1, 1, 2, 2}, Rect{1, 1, 2, 2}},
        {{-3, -2, 5, 4}, Rect{0, 0, 2, 2}},
        {{4, 3, 10, 10}, Rect{4, 3, 2, 2}},
        {{5, 0, 1, 5}, Rect{5, 0, 1, 5}},  // the last column
        {{0, 4, 6, 1}, Rect{0, 4, 6, 1}},  // the last row
        {{5, 4, 1, 1}, Rect{5, 4, 1, 1}},
        {{6, 0, 2, 2}, std::nullopt},
        {{0, 5, 2, 2}, std::nullopt},
        {{-2, 0, 2, 5}, std::nullopt},
        {{1, 1, 0, 3}, std::nullopt},
        {{1, 1, 3, -1}, std::nullopt},
        {{2, 1, INT_MAX, INT_MAX}, Rect{2, 1, 4, 4}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, std::nullopt},
    };
    // Smaller, exactly as large and larger than any crop, all of stale bytes.
    const std::size_t sizes[] = {0, 1, 4, 6 * 5 * 4, 1000};
    for (const auto& [rect, visible] : cases) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(debug_text(rect) + " into " + std::to_string(size));
            // No expected byte is 0xAB, so a stale byte left in the crop fails the comparison.
            auto cropped = crop_into(view, rect, std::vector<std::uint8_t>(size, 0xAB));
            if (!visible) {
                ASSERT_FALSE(cropped);
                EXPECT_EQ(cropped.error().kind(), ErrorKind::EmptySelection);
                continue;
            }
            ASSERT_TRUE(cropped);
            ASSERT_EQ(cropped->width(), std::uint32_t(visible->w));
            ASSERT_EQ(cropped->height(), std::uint32_t(visible->h));
            for (std::uint32_t y = 0; y < cropped->height(); ++y) {
                for (std::uint32_t x = 0; x < cropped->width(); ++x) {
                    // Pixel (x, y) of the view is pixel (x + 1, y + 1) of the pattern.
                    const std::uint32_t px = x + visible->x + 1;
                    const std::uint32_t py = y + visible->y + 1;
                    ASSERT_EQ(testing::bytes_at(*cropped, x, y),
                              (std::vector<std::uint8_t>{std::uint8_t(px), std::uint8_t(py),
                                                         std::uint8_t(px ^ py), 9}))
                        << "at " << x << "," << y;
                }
            }
        }
    }
}

TEST(CropInto, AllocatesNothingWhenTheBufferHasRoom) {
    const Image image = testing::pattern(64, 64);
    for (const std::size_t size : {std::size_t{16 * 16 * 4}, std::size_t{64 * 64 * 4}}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> buffer(size, 0xCD);
        const std::uint8_t* memory = buffer.data();
        mv_core::testing::AllocationProbe probe;
        auto cropped = crop_into(image.view(), {8, 8, 16, 16}, std::move(buffer));
        // The probe starts after the buffer is made, so only a second allocation of the crop's
        // full 1024 bytes or more fails; small ones are tolerated.
        EXPECT_LT(probe.largest(), std::size_t{16 * 16 * 4});
        ASSERT_TRUE(cropped);
        EXPECT_EQ(cropped->pixels().data(), memory);
        EXPECT_EQ(*cropped, *image.view().crop({8, 8, 16, 16}));
    }
}

}  // namespace
}  // namespace mv_core::image
