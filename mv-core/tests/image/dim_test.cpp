#include "mv-core/src/image/dim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace mv_core::image {
namespace {

std::vector<std::uint8_t> noise(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::uint32_t state = 12345;
    for (auto& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = std::uint8_t(state >> 23);
    }
    return bytes;
}

// The formula byte by byte: the fourth byte of every whole pixel opaque,
// every other byte (trailing ones too) at c/2 + c/8.
std::vector<std::uint8_t> dimmed_by_formula(const std::uint8_t* source, std::size_t length) {
    std::vector<std::uint8_t> out(length);
    const std::size_t whole = length / 4 * 4;
    for (std::size_t i = 0; i < length; ++i) {
        out[i] = i < whole && i % 4 == 3 ? 255 : std::uint8_t(source[i] / 2 + source[i] / 8);
    }
    return out;
}

// Screen-sized and odd buffers, placed at every offset within a vector so
// that the vector paths meet unaligned sources and destinations, and the
// streaming path aligned ones; nothing outside the destination is written.
TEST(DimForOverlay, EverySizeAndPlacementGivesTheFormulasBytes) {
    const struct {
        std::size_t width, height, extra;  // extra: trailing bytes after the pixels
    } sizes[] = {{1, 1, 0},      {1, 1, 3},      {3, 5, 0},       {17, 1, 1},     {63, 3, 2},
                 {1023, 7, 0},   {4097, 3, 3},   {333, 257, 3},   {1023, 257, 3}, {1025, 129, 0},
                 {512, 1024, 0}, {513, 1025, 1}, {3840, 2160, 0}, {3841, 2161, 3}};
    const std::size_t offsets[][2] = {{0, 0}, {0, 4}, {1, 0}, {4, 1}, {15, 7}, {8, 12}};
    for (const auto& size : sizes) {
        const std::size_t length = size.width * size.height * 4 + size.extra;
        const bool large = length > 8 * 1024 * 1024;
        for (const auto& offset : offsets) {
            if (large && offset[0] + offset[1] != 0 && offset[0] != 15) continue;  // time
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + "+" +
                         std::to_string(size.extra) + " at " + std::to_string(offset[0]) + "/" +
                         std::to_string(offset[1]));
            const std::vector<std::uint8_t> bytes = noise(length + 16);
            const std::span<const std::uint8_t> source(bytes.data() + offset[0], length);
            std::vector<std::uint8_t> out(length + 32, 0xA5);
            const std::span<std::uint8_t> destination(out.data() + 16 + offset[1], length);
            dim_for_overlay(source, destination);
            EXPECT_TRUE(std::equal(destination.begin(), destination.end(),
                                   dimmed_by_formula(source.data(), length).begin()));
            EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 16 + offset[1],
                                    [](std::uint8_t b) { return b == 0xA5; }));
            EXPECT_TRUE(std::all_of(out.begin() + 16 + offset[1] + length, out.end(),
                                    [](std::uint8_t b) { return b == 0xA5; }));
        }
    }
}

// Callers on several threads share the helpers one job at a time; each gets
// its own bytes, also when the helpers are first started by one of them.
TEST(DimForOverlay, CallersOnSeveralThreadsEachGetTheirOwnResult) {
    constexpr int kCallers = 4;
    const std::size_t length = kDimParallelMinimum * 2 + 36;
    std::vector<std::vector<std::uint8_t>> sources, expected;
    for (int c = 0; c < kCallers; ++c) {
        sources.push_back(noise(length));
        sources.back()[c * 4] ^= 0xFF;  // every caller's image differs
        expected.push_back(dimmed_by_formula(sources.back().data(), length));
    }
    std::atomic<int> wrong = 0;
    {
        std::vector<std::jthread> callers;
        for (int c = 0; c < kCallers; ++c) {
            callers.emplace_back([&, c] {
                for (int round = 0; round < 5; ++round) {
                    std::vector<std::uint8_t> out(length);
                    dim_on_processors(sources[c], out, 2 + c * 2);
                    if (out != expected[c]) ++wrong;
                }
            });
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(DimForOverlay, DarkensChannelsAndMakesTheFourthByteOpaque) {
    const struct {
        std::uint8_t in, out;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {8, 5}, {100, 62}, {254, 158}, {255, 158}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.in));
        // Two whole pixels and three trailing bytes, all of the same value.
        const std::vector<std::uint8_t> source(11, c.in);
        std::vector<std::uint8_t> dest(11, 77);
        dim_for_overlay(source, dest);
        const std::vector<std::uint8_t> expected = {c.out, c.out, c.out, 255,   c.out, c.out,
                                                    c.out, 255,   c.out, c.out, c.out};
        EXPECT_EQ(dest, expected);
    }
}

// Chunks are cut at whole pixels, also for lengths that split unevenly
// over the threads; every split gives the single-threaded bytes.
TEST(DimForOverlay, ThreadedDimmingEqualsSingleThreaded) {
    const std::size_t lengths[] = {kDimParallelMinimum - 1, kDimParallelMinimum,
                                   kDimParallelMinimum + 1, kDimParallelMinimum * 3 + 7};
    for (std::size_t length : lengths) {
        const std::vector<std::uint8_t> source = noise(length);
        std::vector<std::uint8_t> single(length);
        dim_worker(source, single);
        for (unsigned processors : {0u, 1u, 3u, 7u, 8u, 64u}) {
            SCOPED_TRACE(std::to_string(length) + " bytes on " + std::to_string(processors));
            std::vector<std::uint8_t> split(length, 1);
            dim_on_processors(source, split, processors);
            EXPECT_TRUE(split == single);
        }
    }
}

}  // namespace
}  // namespace mv_core::image
