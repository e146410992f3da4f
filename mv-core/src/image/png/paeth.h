#pragma once

// PNG's Paeth predictor, one byte at a time: of the bytes to the left (a),
// above (b) and above left (c), the one nearest to a + b - c, ties going
// to a, then b. Filtering and restoring predict with the same one.
#include <cstdint>
#include <cstdlib>

namespace mv_core::image::png {

inline std::uint8_t paeth_predictor(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

}  // namespace mv_core::image::png
