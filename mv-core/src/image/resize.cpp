/*
 * Shrinks an image by averaging blocks of source pixels into single output pixels. One scale
 * serves both axes and is capped at 1. Source column ranges are worked out once, row ranges once
 * per output row, and the totals for one output row build up in a shared line of sums before being
 * divided. Source rows are thus read from left to right, one after another.
 */
#include "mv-core/src/image/resize.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mv_core::image {
namespace {

std::uint32_t scaled_length(std::uint32_t length, double scale) {
    const double scaled = std::round(length * scale);  // halves away from zero
    const double clamped = std::clamp(scaled, 0.0, 4294967295.0);
    // A very thin image keeps one pixel: 1000 × 2 fitted into 100 × 100 has scale 0.1, and 0.2
    // rounds to 0, raised here to 1.
    return std::max<std::uint32_t>(static_cast<std::uint32_t>(clamped), 1);
}

struct Span {
    std::uint64_t begin;
    std::uint64_t end;
};

// The source range averaged into output index i of n, out of length src.
Span source_span(std::uint64_t i, std::uint64_t n, std::uint64_t src) {
    // The start rounds down and the end rounds up, so neighbours share a pixel where the sizes
    // don't divide evenly: 5 pixels into 2 give ranges 0 to 3 and 2 to 5, and pixel 2 counts in
    // both.
    const std::uint64_t begin = i * src / n;
    const std::uint64_t ceil_end = ((i + 1) * src + n - 1) / n;
    return {begin, std::min(src, std::max(ceil_end, begin + 1))};
}

}  // namespace

Image resize_to_fit(const ImageView& view, std::uint32_t max_width, std::uint32_t max_height) {
    const std::uint32_t w = view.width();
    const std::uint32_t h = view.height();
    if (w == 0 || h == 0) {  // no pixels to average: the empty-block pixel
        return *Image::from_raw(1, 1, {0, 0, 0, 255});
    }
    const double scale =
        std::min({double(max_width) / double(w), double(max_height) / double(h), 1.0});
    const std::uint32_t out_w = scaled_length(w, scale);
    const std::uint32_t out_h = scaled_length(h, scale);
    if (out_w == w && out_h == h) return *view.crop({0, 0, std::int32_t(w), std::int32_t(h)});

    std::vector<Span> columns(out_w);
    for (std::uint32_t j = 0; j < out_w; ++j) columns[j] = source_span(j, out_w, w);

    std::vector<std::uint8_t> out(std::size_t{out_w} * out_h * kBytesPerPixel);
    // Three totals per output column; 32 bits would overflow once a block passed about 16.8
    // million bright pixels.
    std::vector<std::uint64_t> sums(std::size_t{out_w} * 3);
    for (std::uint32_t i = 0; i < out_h; ++i) {
        const Span rows = source_span(i, out_h, h);
        std::fill(sums.begin(), sums.end(), 0);
        for (std::uint64_t y = rows.begin; y < rows.end; ++y) {
            const std::uint8_t* src = view.row(static_cast<std::uint32_t>(y)).data();
            for (std::uint32_t j = 0; j < out_w; ++j) {
                std::uint64_t b = 0, g = 0, r = 0;
                for (std::uint64_t x = columns[j].begin; x < columns[j].end; ++x) {
                    b += src[x * 4];
                    g += src[x * 4 + 1];
                    r += src[x * 4 + 2];
                }
                sums[j * 3] += b;
                sums[j * 3 + 1] += g;
                sums[j * 3 + 2] += r;
            }
        }
        std::uint8_t* dst = out.data() + std::size_t{i} * out_w * kBytesPerPixel;
        for (std::uint32_t j = 0; j < out_w; ++j) {
            const std::uint64_t count =
                (rows.end - rows.begin) * (columns[j].end - columns[j].begin);
            for (int c = 0; c < 3; ++c) {
                // Division drops the fraction: 255 and 254 average to 254.
                dst[j * 4 + c] = count ? std::uint8_t(sums[j * 3 + c] / count) : 0;
            }
            dst[j * 4 + 3] = 255;
        }
    }
    return *Image::from_raw(out_w, out_h, std::move(out));
}

}  // namespace mv_core::image
