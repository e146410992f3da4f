/*
 * Decodes a PNG by collecting its image data, inflating it into the end of the output buffer and
 * undoing the row filters there. Finished rows are then spread to four bytes per pixel from the
 * front of the same buffer. The order of those last two steps is what lets one buffer serve both:
 * a row is moved only when it is no longer needed as the row above another.
 */
#include "bench/previous_png_decode.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

#include "mv-core/src/image/png/unfilter.h"

namespace mv_bench {
namespace {

constexpr std::size_t kReadSlack = 16;

std::uint32_t read_u32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

std::optional<std::vector<std::uint8_t>> previous_png_decode(std::span<const std::uint8_t> file) {
    std::uint32_t width = 0, height = 0;
    std::vector<std::span<const std::uint8_t>> pieces;
    std::size_t data_bytes = 0;
    // Starts after the 8-byte signature, which is not checked. The 12 bytes are a chunk's length,
    // type and CRC.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = read_u32(file.data() + at);
        // The loop condition ensures the subtraction can't wrap, whereas adding a huge length to
        // `at` might.
        if (length > file.size() - at - 12) return std::nullopt;
        const std::uint8_t* type = file.data() + at + 4;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            // Counted from the type field, these are bit depth 8, colour type 2 (RGB) and no
            // interlacing.
            if (length != 13 || type[12] != 8 || type[13] != 2 || type[16] != 0)
                return std::nullopt;
            width = read_u32(type + 4);
            height = read_u32(type + 8);
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            pieces.push_back(file.subspan(at + 8, length));
            data_bytes += length;
        }
        at += std::size_t{length} + 12;
    }
    if (width == 0 || height == 0 || pieces.empty()) return std::nullopt;
    const std::size_t row_bytes = std::size_t{width} * 3;
    const std::size_t scanlines = (row_bytes + 1) * height;
    const std::size_t frame_bytes = std::size_t{width} * height * 4;
    std::vector<std::uint8_t> frame(frame_bytes + kReadSlack);
    std::uint8_t* const base = frame.data();
    // The gap in front is height × (width - 1) bytes, never negative. For 100 × 10 the frame takes
    // 4000 bytes and the scanlines 3010, so they start at 990.
    std::uint8_t* const lines = base + (frame_bytes - scanlines);

    std::vector<std::uint8_t> joined;
    std::span<const std::uint8_t> stream = pieces.front();
    if (pieces.size() > 1) {
        joined.reserve(data_bytes);
        for (auto piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
        stream = joined;
    }
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    // With no place given for the actual size, libdeflate reports success only if the output is
    // filled exactly, so short image data fails here.
    const bool inflated =
        inflater && libdeflate_zlib_decompress(inflater, stream.data(), stream.size(), lines,
                                               scanlines, nullptr) == LIBDEFLATE_SUCCESS;
    libdeflate_free_decompressor(inflater);
    if (!inflated) return std::nullopt;

    // Restored in place two rows at a time, each row rearranged once no
    // scanline still to be read lies under it.
    namespace png = mv_core::image::png;
    const std::size_t line_bytes = row_bytes + 1;
    const auto to_image = [&](std::uint32_t y) {
        png::rows_to_image_layout(lines + std::size_t{y} * line_bytes + 1,
                                  base + std::size_t{y} * width * 4, width, 3);
    };
    // The first row has nothing above it, and PNG filters treat that as zeros.
    const std::vector<std::uint8_t> zero_row(row_bytes + kReadSlack);
    const std::uint8_t* prior = zero_row.data();
    for (std::uint32_t y = 0; y < height;) {
        std::uint8_t* first = lines + std::size_t{y} * line_bytes;
        const bool pair = y + 1 < height;
        if (pair ? !png::unfilter_row_pair(first[0], first + 1, first[line_bytes],
                                           first + line_bytes + 1, prior, row_bytes, 3)
                 : !png::unfilter_row(first[0], first + 1, prior, row_bytes, 3)) {
            return std::nullopt;
        }
        // Image row y ends at or before scanline y + 1, so moving it harms only scanlines already
        // used. The second row of a pair waits because the next pair needs it as its prior. With
        // height 5 the moves are row 0, then 1 and 2, then 3, and row 4 after the loop.
        if (y > 0) to_image(y - 1);
        if (pair) to_image(y);
        y += pair ? 2 : 1;
        // `y` has already advanced, so y - 1 is the last row restored.
        prior = lines + std::size_t{y - 1} * line_bytes + 1;
    }
    to_image(height - 1);
    frame.resize(frame_bytes);
    return frame;
}

}  // namespace mv_bench
