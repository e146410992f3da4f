#include "mv-core/src/image/png/truecolour_decode.h"

#include <libdeflate.h>
#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "mv-core/src/image/png/chunks.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/essential_chunks.h"
#include "mv-core/src/image/png/image_stream.h"
#include "mv-core/src/image/png/unfilter.h"
#include "mv-core/src/image/png/unfilter_to_image.h"

namespace mv_core::image::png {
namespace {

constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;
constexpr std::uint32_t kMaxDimension = 0x7FFFFFFF;
// The unfilter loads four bytes for a three-byte pixel.
constexpr std::size_t kReadSlack = 16;

std::uint32_t read_u32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool is(const std::uint8_t* type, const char (&name)[5]) { return std::memcmp(type, name, 4) == 0; }

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    unsigned pixel_bytes = 0;
};

// IHDR of 8-bit truecolour, with or without alpha, and no interlacing.
std::optional<Header> truecolour_header(std::span<const std::uint8_t> data) {
    if (data.size() != 13) return std::nullopt;
    Header header{read_u32(data.data()), read_u32(data.data() + 4), 0};
    const std::uint8_t depth = data[8], colour = data[9];
    if (header.width == 0 || header.height == 0 || header.width > kMaxDimension ||
        header.height > kMaxDimension || depth != 8 || (colour != 2 && colour != 6) ||
        data[10] != 0 || data[11] != 0 || data[12] != 0) {
        return std::nullopt;
    }
    header.pixel_bytes = colour == 6 ? 4 : 3;
    return header;
}

struct Layout {
    Header header;
    std::vector<std::span<const std::uint8_t>> image_data;  // the IDAT payloads
    std::uint64_t image_data_bytes = 0;
};

// Walks the chunks as essential_chunks does; only the plain sequence IHDR,
// IDAT..., IEND with intact CRCs is taken.
std::optional<Layout> plain_layout(std::span<const std::uint8_t> png) {
    if (png.size() < sizeof kSignature ||
        std::memcmp(png.data(), kSignature, sizeof kSignature) != 0) {
        return std::nullopt;
    }
    Layout layout;
    bool have_header = false;
    std::size_t at = sizeof kSignature;
    while (png.size() - at >= 12) {
        const std::uint32_t length = read_u32(png.data() + at);
        if (length > kMaxChunkLength || length > png.size() - at - 12) return std::nullopt;
        const std::uint8_t* type = png.data() + at + 4;
        const std::span<const std::uint8_t> data = png.subspan(at + 8, length);
        at += std::size_t{length} + 12;
        const bool known = is(type, "IHDR") || is(type, "IDAT") || is(type, "IEND");
        if (!known) {
            // Palettes, transparency and critical chunks of other names are
            // the general decoder's to judge.
            if (is_critical(type) || is(type, "tRNS")) return std::nullopt;
            continue;  // ancillary: never read
        }
        if (libdeflate_crc32(0, type, 4 + std::size_t{length}) != read_u32(data.data() + length)) {
            return std::nullopt;
        }
        if (is(type, "IHDR")) {
            if (have_header) return std::nullopt;
            auto header = truecolour_header(data);
            if (!header) return std::nullopt;
            layout.header = *header;
            have_header = true;
        } else if (!have_header) {
            return std::nullopt;
        } else if (is(type, "IDAT")) {
            layout.image_data.push_back(data);
            layout.image_data_bytes += length;
        } else {  // IEND
            if (length != 0 || layout.image_data.empty()) return std::nullopt;
            return layout;
        }
    }
    // Without IEND, image data that runs to the end of the file is taken as
    // the general decoder takes it; a chunk cut short is left to it.
    if (at != png.size() || layout.image_data.empty()) return std::nullopt;
    return layout;
}

// The general decoder's words for the same faults.
Error codec_error(int code) { return Error::decode(spng_strerror(code)); }

// Restores red-green-blue scanlines at `lines`, two at a time, straight
// into the Image layout at `image`, each row's prior read from the image
// row above. Image row y ends before scanline y + 1 begins, so each row
// only ever lies over its own scanline, which it may. False at a filter
// type above 4.
[[nodiscard]] bool restore_rgb_rows(const std::uint8_t* lines, const Header& header,
                                    std::uint8_t* image) {
    const auto [width, height, pixel_bytes] = header;
    const std::size_t line_bytes = std::size_t{width} * 3 + 1;
    const std::size_t image_row = std::size_t{width} * kBytesPerPixel;
    const std::vector<std::uint8_t> zero_row(image_row);
    const std::uint8_t* prior = zero_row.data();
    for (std::uint32_t y = 0; y < height;) {
        const std::uint8_t* first = lines + std::size_t{y} * line_bytes;
        std::uint8_t* out = image + std::size_t{y} * image_row;
        const bool pair = y + 1 < height;
        if (pair ? !unfilter_pair_to_image(first[0], first + 1, first[line_bytes],
                                           first + line_bytes + 1, prior, out, out + image_row,
                                           width)
                 : !unfilter_to_image(first[0], first + 1, prior, out, width)) {
            return false;
        }
        y += pair ? 2 : 1;
        prior = image + std::size_t{y - 1} * image_row;
    }
    return true;
}

// Restores the scanlines at `lines`, two at a time, and writes each row in
// the Image layout to `image` once no scanline still to be read lies
// under it. False at a filter type above 4.
[[nodiscard]] bool restore_rows(std::uint8_t* lines, const Header& header, std::uint8_t* image) {
    const auto [width, height, pixel_bytes] = header;
    const std::size_t row_bytes = std::size_t{width} * pixel_bytes;
    const std::size_t line_bytes = row_bytes + 1;
    const auto to_image = [&](std::uint32_t y) {
        rows_to_image_layout(lines + std::size_t{y} * line_bytes + 1,
                             image + std::size_t{y} * width * kBytesPerPixel, width, pixel_bytes);
    };
    const std::vector<std::uint8_t> zero_row(row_bytes + kReadSlack);
    const std::uint8_t* prior = zero_row.data();
    for (std::uint32_t y = 0; y < height;) {
        std::uint8_t* first = lines + std::size_t{y} * line_bytes;
        const bool pair = y + 1 < height;
        if (pair ? !unfilter_row_pair(first[0], first + 1, first[line_bytes],
                                      first + line_bytes + 1, prior, row_bytes, pixel_bytes)
                 : !unfilter_row(first[0], first + 1, prior, row_bytes, pixel_bytes)) {
            return false;
        }
        // The row above was the prior, and a restored first row of a pair
        // is nobody's: both may be overwritten now.
        if (y > 0) to_image(y - 1);
        if (pair) to_image(y);
        y += pair ? 2 : 1;
        prior = lines + std::size_t{y - 1} * line_bytes + 1;
    }
    to_image(height - 1);
    return true;
}

}  // namespace

std::optional<Result<Image>> decode_truecolour(std::span<const std::uint8_t> bytes,
                                               std::uint64_t max_pixels) {
    const std::optional<Layout> layout = plain_layout(bytes);
    if (!layout) return std::nullopt;
    const auto [width, height, pixel_bytes] = layout->header;
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (pixels > std::min(max_pixels, kDecodeLimitPixels)) return std::nullopt;
    const std::size_t row_bytes = std::size_t{width} * pixel_bytes;
    const std::size_t scanlines = (row_bytes + 1) * height;
    if (!image_data_can_fill(layout->image_data_bytes, scanlines)) return std::nullopt;

    // One allocation, the frame. The scanlines are inflated into its end and
    // restored there; image row y - 1 is written once scanline y has been
    // restored, and as the frame is at least as long as the scanlines, that
    // row ends where scanline y begins at the latest (and within the row the
    // writes never overtake the reads). Rows restored in pairs are written
    // after the second of them. The frame is then cut to size.
    const std::size_t frame_bytes = static_cast<std::size_t>(pixels) * kBytesPerPixel;
    const std::size_t used = std::max(frame_bytes, scanlines);
    // Not zeroed: inflate writes every byte the restoring reads, and the
    // image rows are all written.
    UnzeroedBytes frame(used + kReadSlack);
    std::uint8_t* const base = frame.data();
    std::uint8_t* const lines = base + (used - scanlines);

    std::vector<std::uint8_t> joined_data;
    std::span<const std::uint8_t> stream = layout->image_data.front();
    if (layout->image_data.size() > 1) {
        joined_data = joined(layout->image_data);
        stream = joined_data;
    }
    if (auto fault = inflate_image_stream(stream, lines, scanlines)) return *fault;

    const bool restored = pixel_bytes == 3 && unfilter_to_image_supported()
                              ? restore_rgb_rows(lines, layout->header, base)
                              : restore_rows(lines, layout->header, base);
    if (!restored) return codec_error(SPNG_EFILTER);
    frame.resize(frame_bytes);
    return Image::from_unzeroed(width, height, std::move(frame));
}

}  // namespace mv_core::image::png
