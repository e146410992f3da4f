/*
 * Turns a RawPng into PNG bytes and splits PNG bytes back into chunks. build_png compresses the
 * rows with zlib and frames each part through ChunkWriter, while read_chunks walks the length
 * fields. Neither checks that header, palette and rows agree, so inconsistent images pass through
 * as given.
 */
#include "mv-core/tests/image/png/fixture.h"

#include <libdeflate.h>

#include "mv-core/src/image/png/chunks.h"

namespace mv_core::image::testing {

std::uint32_t big_endian_u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

std::vector<std::uint8_t> zlib(const std::vector<std::uint8_t>& raw, int level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    std::vector<std::uint8_t> z(libdeflate_zlib_compress_bound(c, raw.size()));
    // The bound leaves room for the whole stream; the outer resize then trims the buffer to the
    // bytes written.
    z.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), z.data(), z.size()));
    libdeflate_free_compressor(c);
    return z;
}

std::vector<std::uint8_t> build_png(const RawPng& png) {
    std::vector<std::uint8_t> out;
    png::ChunkWriter writer(out);
    writer.signature();
    std::vector<std::uint8_t> ihdr;
    for (std::uint32_t v : {png.width, png.height}) {
        for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(std::uint8_t(v >> shift));
    }
    // Completes the 13-byte IHDR: 8 bytes of dimensions, then these five.
    ihdr.insert(ihdr.end(), {png.bit_depth, png.colour_type, 0, 0, std::uint8_t(png.interlaced)});
    writer.chunk("IHDR", ihdr);
    if (!png.palette.empty()) writer.chunk("PLTE", png.palette);
    if (!png.transparency.empty()) writer.chunk("tRNS", png.transparency);
    // With the flag set, empty rows still give an IDAT, holding an empty zlib stream.
    if (png.with_image_data) {
        std::vector<std::uint8_t> raw;
        for (const auto& row : png.rows) {
            // Filter type 0 leaves the row's bytes as they are, so a 3-byte row takes 4.
            raw.push_back(0);
            raw.insert(raw.end(), row.begin(), row.end());
        }
        writer.chunk("IDAT", zlib(raw));
    }
    writer.end();
    return out;
}

std::vector<Chunk> read_chunks(const std::vector<std::uint8_t>& png) {
    std::vector<Chunk> chunks;
    if (png.size() < 8 || !std::equal(png.begin(), png.begin() + 8, std::begin(png::kSignature))) {
        return chunks;
    }
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = big_endian_u32(&png[at]);
        // A chunk running past the end is dropped, and those before it are kept.
        if (at + 12 + length > png.size()) break;
        Chunk chunk;
        chunk.type.assign(png.begin() + at + 4, png.begin() + at + 8);
        chunk.data.assign(png.begin() + at + 8, png.begin() + at + 8 + length);
        // The CRC covers type and data but not the length; a mismatch is recorded and the walk
        // goes on.
        chunk.crc_ok =
            libdeflate_crc32(0, &png[at + 4], 4 + length) == big_endian_u32(&png[at + 8 + length]);
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

}  // namespace mv_core::image::testing
