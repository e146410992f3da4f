#include "mv-core/src/image/dim.h"

#include <gtest/gtest.h>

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
