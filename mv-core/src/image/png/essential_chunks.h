#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mv-core/src/base/error.h"

namespace mv_core::image::png {

// A PNG file cut down to the chunks that decoding uses: IHDR, PLTE, tRNS,
// IDAT and IEND. Text, colour profiles and every other ancillary chunk are
// dropped unread, so a compressed chunk can never be inflated at all; a
// critical chunk of another name is dropped too, and named. An
// ancillary chunk whose length runs past the end of the file is dropped with
// everything after it (its length is never handed on, so nothing is sized
// by it); where a critical chunk breaks off, the rest is kept as it is, for
// the decoder to report.
struct EssentialChunks {
    std::vector<std::uint8_t> bytes;
    std::uint64_t image_data_bytes = 0;  // the IDAT payloads together
    // The type of the first critical chunk not among those above, which no
    // decoder may skip (its first letter is upper case); empty when none.
    std::string unknown_critical;

    // The payloads of the whole IDAT chunks in `bytes`, in file order.
    std::vector<std::span<const std::uint8_t>> image_data() const;

    struct Place {
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    std::vector<Place> image_data_places;
};

EssentialChunks essential_chunks(std::span<const std::uint8_t> png);

// Whether a chunk of this type must be understood to show the image: bit 5
// of its first letter is clear.
bool is_critical(const std::uint8_t* type);

// The Decode error for a critical chunk no decoder here knows, naming it
// (bytes that are no letters as \xNN).
Error unknown_critical_chunk(const std::string& type);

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
