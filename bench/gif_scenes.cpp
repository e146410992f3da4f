/*
 * Draws the pictures for the GIF benchmarks. desktop() paints the still starting screen, and each
 * function listed by scenes() turns the current frame into the next in place. The scrolling text
 * and the noise keep static state, so a second pass in one process continues where the first
 * stopped, though a new process repeats the same frames.
 */
#include "bench/gif_scenes.h"

#include <algorithm>
#include <random>

namespace mv_bench::gif {

namespace {

void put(Frame& f, std::uint32_t x, std::uint32_t y, std::uint32_t rgb) {
    std::uint8_t* p = &f[(std::size_t{y} * kW + x) * 4];
    p[0] = rgb & 0xFF;
    p[1] = (rgb >> 8) & 0xFF;
    p[2] = (rgb >> 16) & 0xFF;
    p[3] = 255;
}

void area_changes(Frame& f, int i) {
    for (std::uint32_t y = 400; y < 700; ++y) {
        for (std::uint32_t x = 700; x < 1100; ++x) {
            const std::uint32_t v = static_cast<std::uint32_t>((x + y * 3 + i * 9) & 0xFF);
            put(f, x, y, (v << 16) | ((255 - v) << 8) | ((v * 3) & 0xFF));
        }
    }
}

void scroll_text(Frame& f, int) {
    // Move everything below the title bar up by 11 rows, then new text below.
    const std::size_t row = std::size_t{kW} * 4;
    // The ranges overlap; copying forwards works because the target starts before the source.
    std::copy(f.begin() + 51 * row, f.end(), f.begin() + 40 * row);
    static int line = 0;
    ++line;
    for (std::uint32_t y = kH - 11; y < kH; ++y) {
        for (std::uint32_t x = 0; x < kW; ++x) {
            const bool ink = x > 300 && x < 1700 && (y % 22) < 14 && ((x / 7) * 31 + line) % 9 != 0;
            put(f, x, y, ink ? 0x202124 : 0xFFFFFF);
        }
    }
}

void noisy_video(Frame& f, int i) {
    static std::mt19937 random(5);
    for (std::uint32_t y = 0; y < kH; ++y) {
        for (std::uint32_t x = 0; x < kW; ++x) {
            const std::uint32_t base = (x + i * 4) * 255 / (kW + 400);
            const std::uint32_t n = random() & 0x1F;
            // The masks stop a sum from spilling into the next channel: in the bottom row green
            // can reach 254 + 31 = 285, which wraps to 29.
            put(f, x, y,
                ((base + n) & 0xFF) << 16 | ((y * 255 / kH + n) & 0xFF) << 8 |
                    ((base / 2 + n) & 0xFF));
        }
    }
}

}  // namespace

Frame desktop() {
    Frame f(std::size_t{kW} * kH * 4);
    for (std::uint32_t y = 0; y < kH; ++y) {
        for (std::uint32_t x = 0; x < kW; ++x) {
            std::uint32_t rgb = y < 40 ? 0x2B2B30 : (x < 260 ? 0xF3F3F5 : 0xFFFFFF);
            // y >= 60 is tested first because y - 60 is unsigned and would wrap for smaller rows.
            if (y >= 60 && (y - 60) % 22 < 14 && x > 300 && x < 1700 &&
                ((x / 7) * 31 + y / 22) % 9 != 0)
                rgb = ((x / 7 + y / 22) % 5 == 0) ? 0x1D4ED8 : 0x202124;
            put(f, x, y, rgb);
        }
    }
    return f;
}

const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all = {
        {"400x300 area changing", area_changes},
        {"scrolling text", scroll_text},
        {"noisy video", noisy_video},
    };
    return all;
}

}  // namespace mv_bench::gif
