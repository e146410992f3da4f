#pragma once

#include <cstddef>
#include <cstdint>

#include "mv-core/src/image/png/deflate_band.h"

namespace mv_core::image::png {

// Deflate data for a run of rows that each repeat the row above: filtered
// Up, each is its type byte and then zeros. Written without a matcher, as
// two literals and matches of distance 1 under a Huffman code made for
// exactly that, about 2 bits per 258 bytes; igzip spends 2-3 times as many
// on such rows, and its time. The data starts at a byte boundary, refers to
// nothing before it, and ends at one as BandEnd says.
class RepeatBlock {
public:
    // The most bytes write() puts out for `rows` rows of `row_size` bytes.
    static std::size_t bound(std::uint64_t rows, std::size_t row_size) noexcept;

    // Writes the data to `out`, with room for bound(rows, row_size); the
    // number of bytes written. `row_size` is at least 2.
    static std::size_t write(std::uint64_t rows, std::size_t row_size, BandEnd end,
                             std::uint8_t* out) noexcept;
};

}  // namespace mv_core::image::png
