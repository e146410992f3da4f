/*
 * Tests how an Image takes over, compares and gives up its pixel buffer, and how an ImageView
 * crops. Construction runs through one templated check, so that plain vectors and unzeroed buffers
 * must obey the same size rules and give the same errors. The crop tests read positions back from
 * the pixels themselves: gradient() writes each pixel's own x and y into its first two bytes, so a
 * misplaced row or column shows up as a wrong value.
 */
#include "mv-core/src/image/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numeric>
#include <type_traits>

namespace mv_core::image {
namespace {

// A w × h image whose pixel (x, y) is (x, y, x + y, 7).
Image gradient(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> px;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            px.insert(px.end(), {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x + y), 7});
        }
    }
    // The result is dereferenced unchecked, so w and h must both be above zero: from_raw refuses
    // an empty image.
    return *Image::from_raw(w, h, std::move(px));
}

// Both ways in: a vector handed over, and a buffer made unzeroed.
template <typename Bytes>
Result<Image> make_image(std::uint32_t w, std::uint32_t h, Bytes bytes) {
    // The choice is made at compile time, so each instantiation compiles only the call that
    // accepts its buffer type.
    if constexpr (std::is_same_v<Bytes, UnzeroedBytes>) {
        return Image::from_unzeroed(w, h, std::move(bytes));
    } else {
        return Image::from_raw(w, h, std::move(bytes));
    }
}

template <typename Bytes>
void check_sizes_and_buffer() {
    // The length must be exactly w * h * 4, so 3 × 2 needs 24 bytes and both 23 and 25 fail. A
    // zero side is refused even when the length agrees, as in 0 × 2 with 0 bytes.
    const struct {
        std::uint32_t w, h;
        std::size_t len;
        const char* error;
    } cases[] = {
        {1, 1, 4, nullptr},       {3, 2, 24, nullptr},      {3, 2, 20, "3x2 len 20"},
        {3, 2, 23, "3x2 len 23"}, {3, 2, 25, "3x2 len 25"}, {0, 2, 0, "0x2 len 0"},
        {2, 0, 0, "2x0 len 0"},   {0, 0, 4, "0x0 len 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + std::to_string(c.len));
        Bytes bytes(c.len);
        std::iota(bytes.begin(), bytes.end(), 0);
        // Noted before the move, so that the image's pointer can be compared with it afterwards.
        const std::uint8_t* data = bytes.data();
        auto image = make_image(c.w, c.h, std::move(bytes));
        if (c.error) {
            ASSERT_FALSE(image);
            EXPECT_EQ(image.error(), Error::invalid_image(c.error));
        } else {
            ASSERT_TRUE(image);
            EXPECT_EQ(image->pixels().data(), data);  // taken over, not copied
            EXPECT_EQ(image->mutable_pixels().data(), data);
            EXPECT_EQ(image->width(), c.w);
            EXPECT_EQ(image->height(), c.h);
        }
    }
}

TEST(Image, FromRawChecksTheSizeAndKeepsTheBuffer) {
    check_sizes_and_buffer<std::vector<std::uint8_t>>();
    check_sizes_and_buffer<UnzeroedBytes>();
}

TEST(Image, UnzeroedPixelsCompareAndHandOverAsTheSameBytes) {
    const Image raw = gradient(5, 3);
    // This span looks into raw, which must stay alive and unchanged, because it is compared again
    // after image has given its pixels away.
    const auto bytes = raw.pixels();
    UnzeroedBytes unzeroed(bytes.begin(), bytes.end());
    Image image = *Image::from_unzeroed(5, 3, std::move(unzeroed));
    EXPECT_EQ(image, raw);
    EXPECT_EQ(Image(image), raw);  // a copy keeps the bytes
    // Byte 7 is the fourth byte of the second pixel. Flipping one bit must break equality, and
    // flipping it back restores the bytes for the comparison below.
    image.mutable_pixels()[7] ^= 1;
    EXPECT_NE(image, raw);
    image.mutable_pixels()[7] ^= 1;
    const std::vector<std::uint8_t> taken = std::move(image).take_pixels();
    EXPECT_TRUE(std::ranges::equal(taken, bytes));
    EXPECT_TRUE(image.pixels().empty());  // spent
    EXPECT_NE(*Image::from_raw(1, 1, {1, 2, 3, 4}), *Image::from_raw(1, 1, {1, 2, 3, 5}));
}

TEST(ImageView, CropKeepsTheVisiblePartOrFailsWhenEmpty) {
    const Image image = gradient(6, 4);
    // A rectangle that only touches an edge shows nothing: {-5, 0, 5, 4} covers x -5..-1 and ends
    // where the image begins.
    const struct {
        Rect rect;
        std::optional<Rect> visible;
    } cases[] = {
        {{1, 1, 2, 2}, Rect{1, 1, 2, 2}},
        {{-10, -10, 100, 100}, Rect{0, 0, 6, 4}},
        {{-2, -1, 4, 3}, Rect{0, 0, 2, 2}},
        {{4, 2, 10, 10}, Rect{4, 2, 2, 2}},
        {{-5, 0, 5, 4}, std::nullopt},
        {{0, -4, 6, 4}, std::nullopt},
        {{6, 0, 3, 3}, std::nullopt},
        {{0, 4, 3, 3}, std::nullopt},
        {{1, 1, 0, 2}, std::nullopt},
        {{1, 1, 2, -2}, std::nullopt},
        // x + w beyond 32 bits still means "to the right edge".
        {{2, 1, INT_MAX, INT_MAX}, Rect{2, 1, 4, 3}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(debug_text(c.rect));
        auto cropped = image.view().crop(c.rect);
        if (!c.visible) {
            ASSERT_FALSE(cropped);
            EXPECT_EQ(cropped.error().kind(), ErrorKind::EmptySelection);
            continue;
        }
        ASSERT_TRUE(cropped);
        const Rect v = *c.visible;
        ASSERT_EQ(cropped->width(), std::uint32_t(v.w));
        ASSERT_EQ(cropped->height(), std::uint32_t(v.h));
        for (int y = 0; y < v.h; ++y) {
            for (int x = 0; x < v.w; ++x) {
                // The crop's rows are packed, v.w * 4 bytes apart, whatever the stride of the view
                // it came from.
                const std::uint8_t* p = &cropped->pixels()[(y * v.w + x) * 4];
                EXPECT_EQ(p[0], v.x + x);
                EXPECT_EQ(p[1], v.y + y);
            }
        }
    }
}

TEST(ImageView, CropHonoursALargerStride) {
    // A 2 × 2 view into a buffer 5 pixels wide, starting at pixel (1, 1).
    const Image big = gradient(5, 3);
    // The second row starts 20 bytes after the first. Taking the rows as packed would step only 8
    // bytes and read from pixel (3, 1) instead of (1, 2).
    const ImageView view(big.pixels().subspan(5 * 4 + 4), 5 * 4, 2, 2);
    auto copy = view.crop({0, 0, 2, 2});
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, *big.view().crop({1, 1, 2, 2}));
}

}  // namespace
}  // namespace mv_core::image
