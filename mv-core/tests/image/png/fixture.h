#pragma once

// Builds PNG files of any colour type for the decoder tests, and reads the
// chunks of written ones.
#include <cstdint>
#include <string>
#include <vector>

namespace mv_core::image::testing {

struct RawPng {
    using Rows = std::vector<std::vector<std::uint8_t>>;
    RawPng(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t type, Rows scanlines,
           std::vector<std::uint8_t> plte = {}, std::vector<std::uint8_t> trns = {},
           bool image_data = true)
        : width(w),
          height(h),
          bit_depth(depth),
          colour_type(type),
          rows(std::move(scanlines)),
          palette(std::move(plte)),
          transparency(std::move(trns)),
          with_image_data(image_data) {}

    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint8_t bit_depth = 8;
    std::uint8_t colour_type = 2;
    // Unfiltered scanlines, without their filter-type bytes.
    std::vector<std::vector<std::uint8_t>> rows;
    std::vector<std::uint8_t> palette;       // PLTE, when not empty
    std::vector<std::uint8_t> transparency;  // tRNS, when not empty
    bool with_image_data = true;
    bool interlaced = false;  // rows then hold the Adam7 passes' scanlines
};

std::vector<std::uint8_t> build_png(const RawPng& png);

// `raw` compressed into one zlib stream at `level`, as a PNG's image data.
std::vector<std::uint8_t> zlib(const std::vector<std::uint8_t>& raw, int level = 6);

struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
    bool crc_ok = false;
};

// The chunks after the signature; empty when the signature is wrong.
std::vector<Chunk> read_chunks(const std::vector<std::uint8_t>& png);

std::uint32_t big_endian_u32(const std::uint8_t* p);

}  // namespace mv_core::image::testing
