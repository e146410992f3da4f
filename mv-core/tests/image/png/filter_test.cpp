#include "mv-core/src/image/png/filter.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace mv_core::image::png {
namespace {

constexpr std::size_t kBpp = 3;

// The decoder's side of each filter, written out plainly.
std::vector<std::uint8_t> unfilter(Filter type, const std::vector<std::uint8_t>& filtered,
                                   const std::vector<std::uint8_t>& above) {
    std::vector<std::uint8_t> row(filtered.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int a = i >= kBpp ? row[i - kBpp] : 0;
        const int b = above[i];
        const int c = i >= kBpp ? above[i - kBpp] : 0;
        int predictor = 0;
        switch (type) {
            case Filter::None:
                break;
            case Filter::Sub:
                predictor = a;
                break;
            case Filter::Up:
                predictor = b;
                break;
            case Filter::Average:
                predictor = (a + b) / 2;
                break;
            case Filter::Paeth: {
                const int p = a + b - c;
                const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
        }
        row[i] = std::uint8_t(filtered[i] + predictor);
    }
    return row;
}

std::vector<std::uint8_t> noise(std::size_t n, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = std::uint8_t(seed >> 24);
    }
    return bytes;
}

// Lengths around the 16-byte steps, so both the wide path and the tail run;
// the buffers carry the zero bytes in front that the filter reads.
TEST(PngFilter, EveryTypeIsUndoneByTheStandardUnfilter) {
    for (std::size_t pixels : {1, 5, 6, 16, 17, 100}) {
        const std::size_t length = pixels * kBpp;
        std::vector<std::uint8_t> row(kBpp + length), above(kBpp + length);
        const auto r = noise(length, 1), b = noise(length, 2);
        std::copy(r.begin(), r.end(), row.begin() + kBpp);
        std::copy(b.begin(), b.end(), above.begin() + kBpp);
        for (int t = 0; t < 5; ++t) {
            SCOPED_TRACE(std::to_string(pixels) + " pixels, filter " + std::to_string(t));
            std::vector<std::uint8_t> filtered(length);
            apply_filter(Filter(t), row.data() + kBpp, above.data() + kBpp, length,
                         filtered.data());
            EXPECT_EQ(unfilter(Filter(t), filtered, b), r);
        }
    }
}

TEST(PngFilter, PicksTheTypeWithTheSmallestOutput) {
    // 8 pixels of BGRx bytes; the row above is given per case.
    auto bgrx = [](std::vector<std::uint8_t> rgb) {
        std::vector<std::uint8_t> out;
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            out.insert(out.end(), {rgb[i + 2], rgb[i + 1], rgb[i], 0});
        }
        return out;
    };
    std::vector<std::uint8_t> ramp, flat(24, 90), zeros(24, 0), high(24, 200), halfway;
    for (int i = 0; i < 24; ++i) ramp.push_back(std::uint8_t(100 + 5 * (i / 3)));
    for (int v = 100; halfway.size() < 24; v = (v + 200) / 2) halfway.insert(halfway.end(), 3, v);
    const struct {
        const char* name;
        std::vector<std::uint8_t> above, row;
        Filter expected;
    } cases[] = {
        {"zeros stay unfiltered", zeros, zeros, Filter::None},
        {"a flat row after zeros", zeros, flat, Filter::Sub},
        {"a ramp repeated (Paeth ties, the lower type wins)", ramp, ramp, Filter::Up},
        {"each pixel halfway to the one above", high, halfway, Filter::Average},
        {"a flat row after a ramp", ramp, flat, Filter::Paeth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RowFilter filter(8);
        filter.set_previous(bgrx(c.above));
        std::vector<std::uint8_t> out(filter.filtered_size());
        filter.filter(bgrx(c.row), out.data());
        EXPECT_EQ(Filter(out[0]), c.expected);
    }
}

}  // namespace
}  // namespace mv_core::image::png
