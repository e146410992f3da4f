/*
 * Draws deterministic test pictures in memory, so that repeated runs work on the same pixels. Each
 * generator paints onto a Canvas that clips at its edges, takes its variation from a Random with a
 * fixed seed, and finally moves the pixel buffer out as an Image. The screenshot is layered back
 * to front, with later shapes covering earlier ones, while the photo is computed pixel by pixel
 * from sine waves and noise. Because the random draws form one sequence, adding, removing or
 * reordering a draw changes everything painted after it.
 */
#include "bench/synthetic_images.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mv_bench {
namespace {

using mv_core::image::Image;

// A xorshift generator: the state must start nonzero, since zero would only ever produce zero.
struct Random {
    std::uint32_t state;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Yields 0 to n - 1; n must not be 0, because it is the divisor.
    std::uint32_t below(std::uint32_t n) { return next() % n; }
};

class Canvas {
public:
    Canvas(std::uint32_t w, std::uint32_t h) : w_(w), h_(h), px_(std::size_t{w} * h * 4, 0) {}

    // Clips the rectangle before looping, so a window may start at negative coordinates or run
    // past the edge. The 64-bit coordinates keep sums such as y0 + h from wrapping.
    void fill(std::int64_t x0, std::int64_t y0, std::int64_t w, std::int64_t h, std::uint32_t rgb) {
        for (std::int64_t y = std::max<std::int64_t>(y0, 0); y < std::min<std::int64_t>(y0 + h, h_);
             ++y) {
            for (std::int64_t x = std::max<std::int64_t>(x0, 0);
                 x < std::min<std::int64_t>(x0 + w, w_); ++x) {
                set(x, y, rgb);
            }
        }
    }
    // Takes 0xRRGGBB and stores blue first: 0x1d3557 becomes the bytes 57 35 1d ff.
    void set(std::int64_t x, std::int64_t y, std::uint32_t rgb) {  // clipped
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        std::uint8_t* p = &px_[(std::size_t(y) * w_ + std::size_t(x)) * 4];
        p[0] = std::uint8_t(rgb);
        p[1] = std::uint8_t(rgb >> 8);
        p[2] = std::uint8_t(rgb >> 16);
        p[3] = 255;
    }
    // Moves the buffer out, so nothing may be drawn on the canvas afterwards.
    Image done() { return *Image::from_raw(w_, h_, std::move(px_)); }

private:
    std::uint32_t w_, h_;
    std::vector<std::uint8_t> px_;
};

// Blends each channel on its own in floating point, so a falling channel works too: 0x57 (87) to
// 0x9d (157) at t = 0.5 gives 122.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double ca = (a >> shift) & 0xff, cb = (b >> shift) & 0xff;
        out |= std::uint32_t(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// Lines of glyph-like strokes inside a panel, dark on light.
void text_block(Canvas& c, Random& rng, int x0, int y0, int w, int h, std::uint32_t ink) {
    // A line is begun only with more than 14 rows left, so a 32-row title bar gets exactly one.
    for (int line = y0 + 6; line + 14 < y0 + h; line += 20) {
        int x = x0 + 8;
        const int end = x0 + 8 + int(rng.below(std::max(1, w - 16)));
        while (x < end) {
            const int word = 3 + int(rng.below(8));
            for (int g = 0; g < word && x + 7 < x0 + w; ++g, x += 8) {
                const std::uint32_t shape = rng.next();
                for (int gy = 0; gy < 12; ++gy) {
                    for (int gx = 0; gx < 6; ++gx) {
                        // The 72 cells of a glyph share 32 random bits, which therefore repeat;
                        // the modulo blanks every third diagonal to leave thin strokes.
                        if (shape >> ((gy * 6 + gx) % 32) & 1 && (gy + gx) % 3) {
                            c.set(x + gx, line + gy, ink);
                        }
                    }
                }
            }
            x += 8;
        }
    }
}

}  // namespace

Image screenshot_like(std::uint32_t width, std::uint32_t height) {
    Canvas c(width, height);
    Random rng{2024};
    // Desktop gradient behind the windows.
    for (std::uint32_t y = 0; y < height; ++y) {
        c.fill(0, y, width, 1, mix(0x1d3557, 0x457b9d, double(y) / height));
    }
    const std::uint32_t themes[][3] = {{0xffffff, 0x202020, 0xf3f3f3},
                                       {0x1e1e1e, 0xd4d4d4, 0x2d2d30},
                                       {0xfafafa, 0x333333, 0xe8e8e8}};
    for (int i = 0; i < 7; ++i) {
        const auto& t = themes[i % 3];
        const int w = 900 + int(rng.below(1400)), h = 600 + int(rng.below(900));
        // Needs a width above 400 and a height above 300, as both subtractions are unsigned. At
        // 2560 wide, x runs from -200 to 1959, so windows can hang over the edges.
        const int x = int(rng.below(width - 400)) - 200, y = int(rng.below(height - 300)) - 100;
        c.fill(x - 1, y - 1, w + 2, h + 2, 0x505050);  // frame
        c.fill(x, y, w, h, t[0]);
        c.fill(x, y, w, 32, t[2]);  // title bar
        text_block(c, rng, x, y, std::min(w, 600), 32, t[1]);
        c.fill(x, y + 32, 220, h - 32, t[2]);  // side bar
        text_block(c, rng, x, y + 40, 220, h - 40, t[1]);
        text_block(c, rng, x + 230, y + 40, w - 240, h - 40, t[1]);
        for (int k = 0; k < 6; ++k) {  // icons: small noisy squares
            const int ix = x + 240 + k * 40, iy = y + 4;
            for (int dy = 0; dy < 24; ++dy)
                for (int dx = 0; dx < 24; ++dx) c.set(ix + dx, iy + dy, rng.next() & 0xffffff);
        }
    }
    c.fill(0, height - 48, width, 48, 0x202020);  // task bar
    // The addition carries between channels: k = 1 gives 0x449109, not just a lighter blue.
    for (int k = 0; k < 12; ++k) c.fill(12 + k * 56, height - 40, 32, 32, 0x3a86ff + k * 0x0a0a0a);
    return c.done();
}

Image photo_like(std::uint32_t width, std::uint32_t height) {
    Canvas c(width, height);
    Random rng{77};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const double fx = double(x) / width, fy = double(y) / height;
            const double sky = 0.5 + 0.5 * std::sin(fx * 3.1 + fy * 1.7);
            const double hills = 0.5 + 0.5 * std::sin(fx * 11.0 + std::cos(fy * 7.0) * 2.0);
            const double light = 0.6 + 0.4 * std::cos((fx - 0.3) * (fy - 0.6) * 9.0);
            // One value from -8 to 8 serves all three channels, so the noise changes brightness
            // rather than hue.
            const int noise = int(rng.below(17)) - 8;
            auto channel = [&](double base) {
                // Clamping comes before the conversion, since a negative double has no valid
                // unsigned value.
                return std::uint32_t(std::clamp(base * 255.0 * light + noise, 0.0, 255.0));
            };
            const std::uint32_t r = channel(0.35 + 0.5 * hills * fy);
            const std::uint32_t g = channel(0.3 + 0.4 * sky * (1 - fy) + 0.3 * hills * fy);
            const std::uint32_t b = channel(0.4 + 0.5 * sky * (1 - fy));
            c.set(x, y, r << 16 | g << 8 | b);
        }
    }
    return c.done();
}

}  // namespace mv_bench
