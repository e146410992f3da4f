#include "mv-core/src/scroll/stitch_rows.h"

#include <gtest/gtest.h>

#include <random>

#include "mv-core/tests/scroll/stitch_reference.h"

namespace mv_core::scroll {
namespace {

using image::Image;
using image::ImageView;

// Pixels from a few colours, so that uniform rows and columns occur, with a
// random fourth byte that must take no part. Every fifth row is uniform but
// for its last pixel, which lies in the unhashed margin when wide enough.
std::vector<std::uint8_t> random_pixels(std::mt19937& random, std::uint64_t stride,
                                        std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes(stride * height + 16);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> pick(0, 3);
    const std::uint32_t palette[4] = {0x000000, 0xFFFFFF, 0x102030, 0x102031};
    for (std::uint32_t y = 0; y < height; ++y) {
        const bool uniform = y % 5 == 2;
        const std::uint32_t row_colour = palette[pick(random)];
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t colour = uniform && x + 1 < width ? row_colour : palette[pick(random)];
            if (!uniform && pick(random) == 0) colour = static_cast<std::uint32_t>(random());
            std::uint8_t* pixel = &bytes[y * stride + std::size_t{x} * 4];
            pixel[0] = colour & 0xFF;
            pixel[1] = (colour >> 8) & 0xFF;
            pixel[2] = (colour >> 16) & 0xFF;
            pixel[3] = static_cast<std::uint8_t>(byte(random));
        }
    }
    return bytes;
}

Image copy_of(const ImageView& view) {
    return std::move(*view.crop(Rect{0, 0, static_cast<std::int32_t>(view.width()),
                                     static_cast<std::int32_t>(view.height())}));
}

void expect_same(const RowHashes& actual, const RowHashes& expected) {
    EXPECT_EQ(actual.hashes, expected.hashes);
    EXPECT_EQ(actual.detail, expected.detail);
}

// Every width and height around the vector widths (4 and 16 pixels) and the
// 24-pixel margin, with tight, padded and odd strides, in every kernel.
TEST(StitchRows, HashesMatchThePixelByPixelDefinition) {
    const std::uint32_t widths[] = {1,  2,  3,  4,  5,  15, 16, 17, 24, 25, 26,  27, 28,
                                    29, 31, 32, 33, 40, 41, 47, 48, 49, 64, 100, 257};
    const std::uint32_t heights[] = {1, 2, 3, 4, 5, 7, 8, 9, 24, 25, 26, 28, 29, 33, 41};
    const std::uint32_t paddings[] = {0, 3, 4, 12, 61};
    const Kernel kernels[] = {Kernel::Portable, fastest_kernel()};
    std::mt19937 random(43);
    for (std::uint32_t width : widths) {
        for (std::uint32_t height : heights) {
            for (std::uint32_t padding : paddings) {
                const std::uint64_t stride = std::uint64_t{width} * 4 + padding;
                const auto bytes = random_pixels(random, stride, width, height);
                const ImageView view(bytes, stride, width, height);
                const RowHashes rows = reference::row_hashes(view);
                const RowHashes columns =
                    reference::row_hashes(reference::transpose(copy_of(view)).view());
                for (Kernel kernel : kernels) {
                    SCOPED_TRACE(testing::Message()
                                 << width << "x" << height << " stride " << stride << " kernel "
                                 << static_cast<int>(kernel));
                    expect_same(hash_rows(view, kernel), rows);
                    expect_same(hash_columns(view, kernel), columns);
                }
            }
        }
    }
}

TEST(StitchRows, HashesAWideRowAndATallColumn) {
    // The widest frames a capture gives, one row and one column.
    std::mt19937 random(7);
    const auto wide = random_pixels(random, 16384 * 4, 16384, 1);
    const ImageView row(wide, 16384 * 4, 16384, 1);
    const ImageView column(wide, 4, 1, 16384);
    for (Kernel kernel : {Kernel::Portable, fastest_kernel()}) {
        expect_same(hash_rows(row, kernel), reference::row_hashes(row));
        expect_same(hash_columns(column, kernel),
                    reference::row_hashes(reference::transpose(copy_of(column)).view()));
    }
}

TEST(StitchRows, CountsMatchesOnRowsWithDetail) {
    std::mt19937 random(11);
    for (std::size_t count = 0; count < 70; ++count) {
        std::vector<std::uint64_t> a(count), b(count);
        std::vector<std::uint64_t> masks(count);
        std::size_t expected = 0;
        for (std::size_t i = 0; i < count; ++i) {
            a[i] = random() % 3;
            // Equal in the low half only, or only in the high half, must not count.
            b[i] = random() % 4 == 0 ? a[i] ^ (std::uint64_t{1} << (random() % 2 ? 63 : 1))
                                     : random() % 3;
            masks[i] = random() % 3 == 0 ? 0 : ~std::uint64_t{0};
            if (masks[i] != 0 && a[i] == b[i]) ++expected;
        }
        for (Kernel kernel : {Kernel::Portable, fastest_kernel()}) {
            EXPECT_EQ(count_matches(a.data(), masks.data(), b.data(), count, kernel), expected)
                << count << " positions, kernel " << static_cast<int>(kernel);
        }
    }
}

}  // namespace
}  // namespace mv_core::scroll
