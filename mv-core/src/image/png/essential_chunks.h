#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace mv_core::image::png {

// A PNG file cut down to the chunks that decoding uses: IHDR, PLTE, tRNS,
// IDAT and IEND. Text, colour profiles and every other ancillary chunk are
// dropped unread, so a compressed chunk can never be inflated at all. Where
// the chunk structure breaks off, the rest is kept as it is, for the decoder
// to report.
struct EssentialChunks {
    std::vector<std::uint8_t> bytes;
    std::uint64_t image_data_bytes = 0;  // the IDAT payloads together
};

EssentialChunks essential_chunks(std::span<const std::uint8_t> png);

// Deflate expands at most about 1032:1, so image data this short cannot hold
// a frame of `scanline_bytes` (filter bytes included): refuse it before the
// frame is allocated.
bool image_data_can_fill(std::uint64_t image_data_bytes, std::uint64_t scanline_bytes);

// The filtered size of a non-interlaced image: per row a filter byte and
// the packed samples.
std::uint64_t scanline_bytes(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth,
                             std::uint8_t colour_type);

}  // namespace mv_core::image::png
