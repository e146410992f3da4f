// Image::pixelate: averages square blocks of a rectangle in place.
#include <algorithm>

#include "mv-core/src/image/image.h"

namespace mv_core::image {
namespace {

// Averages one block and writes the average over it. The sums are 64-bit:
// a block of more than 16.8 million bright pixels overflows 32 bits.
void average_block(std::uint8_t* pixels, std::uint64_t stride, std::uint64_t x0, std::uint64_t y0,
                   std::uint64_t x1, std::uint64_t y1) {
    // Blue, green and red only; the fourth byte is not averaged.
    std::uint64_t sum[3] = {0, 0, 0};
    for (std::uint64_t y = y0; y < y1; ++y) {
        const std::uint8_t* row = pixels + y * stride;
        for (std::uint64_t x = x0; x < x1; ++x) {
            for (int c = 0; c < 3; ++c) sum[c] += row[x * 4 + c];
        }
    }
    // Not zero, because pixelate passes only blocks with at least one pixel.
    const std::uint64_t count = (x1 - x0) * (y1 - y0);
    // The division rounds down: values 10 and 11 average to 10.
    const std::uint8_t avg[4] = {std::uint8_t(sum[0] / count), std::uint8_t(sum[1] / count),
                                 std::uint8_t(sum[2] / count), 255};
    for (std::uint64_t y = y0; y < y1; ++y) {
        std::uint8_t* row = pixels + y * stride;
        for (std::uint64_t x = x0; x < x1; ++x) std::copy_n(avg, 4, row + x * 4);
    }
}

}  // namespace

void Image::pixelate(const Rect& rect, std::uint32_t block) {
    // A step of 0 would keep the loops below from ever advancing.
    const std::uint64_t size = std::max<std::uint32_t>(block, 2);
    const std::int64_t left = std::max<std::int64_t>(rect.x, 0);
    // Added in 64 bits, so that a rectangle near the 32-bit limit cannot overflow.
    const std::int64_t right = std::min<std::int64_t>(width_, std::int64_t{rect.x} + rect.w);
    const std::int64_t top = std::max<std::int64_t>(rect.y, 0);
    const std::int64_t bottom = std::min<std::int64_t>(height_, std::int64_t{rect.y} + rect.h);
    // Must precede the loops, which compare as unsigned and would take a negative bound for a huge
    // one.
    if (right <= left || bottom <= top) return;

    const std::uint64_t stride = std::uint64_t{width_} * kBytesPerPixel;
    // The grid starts at the clipped corner, so a rectangle at x = -3 has its first block at 0.
    for (std::uint64_t y = top; y < std::uint64_t(bottom); y += size) {
        const std::uint64_t y1 = std::min<std::uint64_t>(y + size, bottom);
        for (std::uint64_t x = left; x < std::uint64_t(right); x += size) {
            // The last block may be narrower: from 0 to 10 in steps of 4, the blocks are 0-4, 4-8
            // and 8-10.
            const std::uint64_t x1 = std::min<std::uint64_t>(x + size, right);
            // Blocks do not overlap, so working in place never averages pixels already replaced.
            average_block(mutable_pixels().data(), stride, x, y, x1, y1);
        }
    }
}

}  // namespace mv_core::image
