/*
 * Appends PNG parts to the caller's vector as soon as each method is called, so the order of calls
 * is the order in the file: signature, header, srgb, image_data, end. The small chunks go through
 * chunk(); image_data() frames its own, because its bytes are scattered over several pieces and
 * may have to be split.
 */
#include "mv-core/src/image/png/chunks.h"

#include <libdeflate.h>

#include <algorithm>

namespace mv_core::image::png {
namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

void put_u32(std::uint8_t* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = std::uint8_t(v >> (24 - 8 * i));
}

// Longest chunk data the format allows, 2^31 − 1 bytes.
constexpr std::size_t kMaxChunkData = 0x7fffffff;

}  // namespace

void ChunkWriter::signature() {
    out_.insert(out_.end(), std::begin(kSignature), std::end(kSignature));
}

void ChunkWriter::header(std::uint32_t width, std::uint32_t height) {
    std::uint8_t data[13];
    put_u32(data, width);
    put_u32(data + 4, height);
    data[8] = 8;   // bit depth
    data[9] = 2;   // truecolour
    data[10] = 0;  // deflate
    data[11] = 0;  // adaptive filtering
    data[12] = 0;  // not interlaced
    chunk("IHDR", data);
}

void ChunkWriter::srgb() {
    const std::uint8_t perceptual = 0;
    chunk("sRGB", {&perceptual, 1});
}

void ChunkWriter::image_data(std::span<const std::span<const std::uint8_t>> pieces) {
    std::size_t remaining = 0;
    for (const auto& piece : pieces) remaining += piece.size();
    std::size_t piece = 0, offset = 0;
    // Runs at least once, so an empty stream still gives one empty IDAT. 3,000,000,000 bytes give
    // two chunks, of 2,147,483,647 and 852,516,353 bytes.
    do {
        const std::size_t size = std::min(remaining, kMaxChunkData);
        put_u32(out_, static_cast<std::uint32_t>(size));
        // An index, not a pointer: the inserts below may reallocate the buffer.
        const std::size_t type_at = out_.size();
        out_.insert(out_.end(), {'I', 'D', 'A', 'T'});
        for (std::size_t left = size; left > 0;) {
            const std::size_t take = std::min(left, pieces[piece].size() - offset);
            const auto* from = pieces[piece].data() + offset;
            out_.insert(out_.end(), from, from + take);
            left -= take;
            offset += take;
            // Piece and offset carry over into the next chunk; an empty piece is passed over here
            // with nothing taken.
            if (offset == pieces[piece].size()) ++piece, offset = 0;
        }
        put_u32(out_, libdeflate_crc32(0, out_.data() + type_at, 4 + size));
        remaining -= size;
    } while (remaining > 0);
}

void ChunkWriter::end() { chunk("IEND", {}); }

void ChunkWriter::chunk(const char (&type)[5], std::span<const std::uint8_t> data) {
    put_u32(out_, static_cast<std::uint32_t>(data.size()));
    const std::size_t type_at = out_.size();
    out_.insert(out_.end(), type, type + 4);
    out_.insert(out_.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length field.
    put_u32(out_, libdeflate_crc32(0, out_.data() + type_at, 4 + data.size()));
}

}  // namespace mv_core::image::png
