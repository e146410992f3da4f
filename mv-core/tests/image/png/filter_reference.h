#pragma once

// References for the unfilter tests: random rows, and the forward filter
// as an encoder applies it, one byte at a time.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace mv_core::image::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes random_bytes(std::mt19937& rng, std::size_t n) {
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

inline int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The forward filter, as an encoder applies it.
inline Bytes filtered(std::uint8_t filter, const Bytes& row, const Bytes& prior, unsigned bpp) {
    Bytes out(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0, b = prior[i], c = i >= bpp ? prior[i - bpp] : 0;
        const int predicted[5] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
        out[i] = static_cast<std::uint8_t>(row[i] - predicted[filter]);
    }
    return out;
}

}  // namespace mv_core::image::testing
