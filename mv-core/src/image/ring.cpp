// Image::draw_ring: an anti-aliased ring with an optional translucent fill.
#include <algorithm>
#include <cmath>
#include <limits>

#include "mv-core/src/image/image.h"

namespace mv_core::image {
namespace {

// A float turned into an integer with saturation; NaN gives 0.
std::int64_t saturate(float v) {
    if (std::isnan(v)) return 0;
    // Casting a float outside the range of int64 is undefined, so the limit sits just below 2^63.
    constexpr float kMax = 9.2e18f;  // within int64
    return static_cast<std::int64_t>(std::clamp(v, -kMax, kMax));
}

}  // namespace

void Image::draw_ring(float cx, float cy, float radius, float thickness, std::uint32_t colour,
                      float fill) {
    const float extent = radius + thickness;
    // The box is cut to the image. A ring lying wholly outside still visits an edge row or column,
    // where its coverage comes to 0.
    const std::int64_t x0 =
        std::clamp<std::int64_t>(saturate(std::floor(cx - extent)), 0, width_ - 1);
    const std::int64_t x1 =
        std::clamp<std::int64_t>(saturate(std::ceil(cx + extent)), 0, width_ - 1);
    const std::int64_t y0 =
        std::clamp<std::int64_t>(saturate(std::floor(cy - extent)), 0, height_ - 1);
    const std::int64_t y1 =
        std::clamp<std::int64_t>(saturate(std::ceil(cy + extent)), 0, height_ - 1);
    // Lowest byte first, matching the pixel's byte order: 0xff8000 gives 0, 128, 255.
    const float rgb[3] = {float(colour & 0xff), float((colour >> 8) & 0xff),
                          float((colour >> 16) & 0xff)};

    for (std::int64_t y = y0; y <= y1; ++y) {
        std::uint8_t* row = mutable_pixels().data() + std::size_t(y) * width_ * kBytesPerPixel;
        for (std::int64_t x = x0; x <= x1; ++x) {
            // Distances run from the pixel's centre, hence the half.
            const float dx = float(x) + 0.5f - cx;
            const float dy = float(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Fades over one pixel at each edge: with radius 10 and thickness 2, coverage is 1 at
            // distance 10, 0.5 at 11 and 0 at 11.5.
            const float ring =
                std::clamp(thickness * 0.5f + 0.5f - std::fabs(d - radius), 0.0f, 1.0f);
            // The larger wins rather than the sum, so the fill doesn't darken or brighten the
            // ring's soft inner edge.
            const float coverage = std::max(ring, d < radius ? fill : 0.0f);
            // Written as a negation so that NaN coverage is skipped too.
            if (!(coverage > 0.0f)) continue;
            std::uint8_t* p = row + x * kBytesPerPixel;
            for (int c = 0; c < 3; ++c) {
                const float v = std::round(coverage * rgb[c] + (1.0f - coverage) * float(p[c]));
                p[c] = std::uint8_t(std::clamp(v, 0.0f, 255.0f));
            }
        }
    }
}

}  // namespace mv_core::image
