#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace mv_core::image::png {

// A PNG file cut down to the chunks that decoding uses: IHDR, PLTE, tRNS,
// IDAT and IEND. Text, colour profiles and every other ancillary chunk are
// dropped unread, so a compressed chunk can never be inflated at all. An
// ancillary chunk whose length runs past the end of the file is dropped with
// everything after it (its length is never handed on, so nothing is sized
// by it); where a critical chunk breaks off, the rest is kept as it is, for
// the decoder to report.
struct EssentialChunks {
    std::vector<std::uint8_t> bytes;
    std::uint64_t image_data_bytes = 0;  // the IDAT payloads together

    // The payloads of the whole IDAT chunks in `bytes`, in file order.
    std::vector<std::span<const std::uint8_t>> image_data() const;

    struct Place {
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    std::vector<Place> image_data_places;
};

EssentialChunks essential_chunks(std::span<const std::uint8_t> png);

// Deflate expands at most about 1032:1, so image data this short cannot hold
// a frame of `scanline_bytes` (filter bytes included): refuse it before the
// frame is allocated.
bool image_data_can_fill(std::uint64_t image_data_bytes, std::uint64_t scanline_bytes);

enum class Interlace : std::uint8_t { None, Adam7 };

// The filtered size of an image: per row a filter byte and the packed
// samples; for Adam7, the same summed over the passes that hold pixels.
std::uint64_t scanline_bytes(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth,
                             std::uint8_t colour_type, Interlace interlace = Interlace::None);

}  // namespace mv_core::image::png
