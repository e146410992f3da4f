#include "mv-core/src/image/png/general_decode.h"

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

namespace mv_core::image::png {
namespace {

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const noexcept { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

Error codec_error(int code) { return Error::decode(spng_strerror(code)); }

// Only IHDR, PLTE, tRNS, IDAT and IEND reach libspng, none of them cached
// beyond a palette: ancillary chunks get no room at all, whatever their
// length says.
constexpr std::size_t kChunkLimit = 4096;
constexpr std::size_t kChunkCacheLimit = 64 * 1024;
// IDAT chunks of the stored stream are cut at this size.
constexpr std::size_t kStoredChunkBytes = std::size_t{1} << 30;

Result<Context> open(std::span<const std::uint8_t> png) {
    Context ctx(spng_ctx_new(0));
    if (!ctx) return Error::decode("out of memory");
    if (spng_set_chunk_limits(ctx.get(), kChunkLimit, kChunkCacheLimit) != 0) {
        return Error::decode("chunk limits refused");
    }
    if (int code = spng_set_png_buffer(ctx.get(), png.data(), png.size())) return codec_error(code);
    return ctx;
}

std::uint32_t read_u32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool crc_holds(const std::uint8_t* chunk, std::uint32_t length) {
    return libdeflate_crc32(0, chunk + 4, 4 + std::size_t{length}) == read_u32(chunk + 8 + length);
}

// The essential chunks with the image data replaced by `stream`: the first
// IDAT's place takes it all, the later ones stay as empty chunks, so that
// every other chunk and its order is as libspng would have met it. Nothing
// when a chunk of image data was damaged: libspng is then to say so.
std::optional<std::vector<std::uint8_t>> with_image_data(std::span<const std::uint8_t> png,
                                                         std::span<const std::uint8_t> stream) {
    if (png.size() < sizeof kSignature) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(png.size() + stream.size() + 64);
    ChunkWriter writer(out);
    out.insert(out.end(), png.begin(), png.begin() + sizeof kSignature);
    std::size_t at = sizeof kSignature;
    bool first = true;
    while (png.size() - at >= 12) {
        const std::uint32_t length = read_u32(png.data() + at);
        if (length > png.size() - at - 12) break;
        const std::uint8_t* chunk = png.data() + at;
        if (std::memcmp(chunk + 4, "IDAT", 4) != 0) {
            out.insert(out.end(), chunk, chunk + std::size_t{length} + 12);
        } else if (!crc_holds(chunk, length)) {
            return std::nullopt;
        } else if (first) {
            for (std::size_t from = 0; from < stream.size(); from += kStoredChunkBytes) {
                writer.chunk("IDAT", stream.subspan(
                                         from, std::min(kStoredChunkBytes, stream.size() - from)));
            }
            first = false;
        } else {
            writer.chunk("IDAT", {});
        }
        at += std::size_t{length} + 12;
    }
    out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at), png.end());
    return out;
}

}  // namespace

Result<Image> decode_general(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
    if (bytes.empty()) return Error::decode("no data");
    // Only the chunks that make the picture reach the decoder: a compressed
    // text chunk or colour profile could otherwise inflate to gigabytes.
    const EssentialChunks png = essential_chunks(bytes);
    if (!png.unknown_critical.empty()) return unknown_critical_chunk(png.unknown_critical);
    auto opened = open(png.bytes);
    if (!opened) return opened.error();
    Context ctx = std::move(*opened);
    spng_ihdr ihdr{};
    if (int code = spng_get_ihdr(ctx.get(), &ihdr)) return codec_error(code);

    const std::uint64_t pixels = std::uint64_t{ihdr.width} * ihdr.height;
    if (pixels > std::min(max_pixels, kDecodeLimitPixels)) {
        return Error::too_large(ihdr.width, ihdr.height);
    }
    // Every colour type, palettes and transparency included, decodes to
    // 8-bit red, green, blue and alpha; no gamma is applied.
    constexpr int kFormat = SPNG_FMT_RGBA8;
    std::size_t size = 0;
    if (int code = spng_decoded_image_size(ctx.get(), kFormat, &size)) {
        return code == SPNG_EOVERFLOW ? Error::decode("size overflow") : codec_error(code);
    }
    if (size != pixels * kBytesPerPixel) return Error::decode("size overflow");
    const std::uint64_t scanlines =
        scanline_bytes(ihdr.width, ihdr.height, ihdr.bit_depth, ihdr.color_type,
                       ihdr.interlace_method ? Interlace::Adam7 : Interlace::None);
    if (!image_data_can_fill(png.image_data_bytes, scanlines)) {
        return Error::decode("image data too short for the image size");
    }
    // libspng stops reading once the last row is filled, so it would take a
    // stream with a wrong Adler-32 or with data past the scanlines: the
    // stream is judged first, by the rule the quick path keeps too. Where
    // zlib reads it otherwise, libspng gets the scanlines in stored blocks.
    const std::vector<std::span<const std::uint8_t>> pieces = png.image_data();
    std::vector<std::uint8_t> restored;
    {
        const std::vector<std::uint8_t> stream = joined(pieces);
        auto inflated = std::make_unique_for_overwrite<std::uint8_t[]>(scanlines);
        if (auto fault = inflate_image_stream(stream, inflated.get(), scanlines)) return *fault;
        if (!zlib_reads_image_stream(pieces, scanlines)) {
            auto replaced =
                with_image_data(png.bytes, stored_zlib_stream({inflated.get(), scanlines}));
            if (replaced) restored = std::move(*replaced);
        }
    }
    if (!restored.empty()) {
        auto reopened = open(restored);
        if (!reopened) return reopened.error();
        ctx = std::move(*reopened);
    }

    // The chunks before the image data are read (and a missing IDAT found)
    // before the frame is allocated; then the rows are decoded into it.
    if (int code = spng_decode_image(ctx.get(), nullptr, 0, kFormat,
                                     SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE)) {
        return codec_error(code);
    }
    std::vector<std::uint8_t> frame(size);
    const std::size_t row_size = std::size_t{ihdr.width} * kBytesPerPixel;
    for (;;) {
        // Interlaced passes deliver rows out of order, each into its place.
        spng_row_info row{};
        if (int code = spng_get_row_info(ctx.get(), &row)) return codec_error(code);
        const int code =
            spng_decode_row(ctx.get(), frame.data() + row.row_num * row_size, row_size);
        if (code == SPNG_EOI) break;
        if (code) return codec_error(code);
    }
    // Red and blue change places; green and alpha stay.
    for (std::size_t i = 0; i < size; i += kBytesPerPixel) std::swap(frame[i], frame[i + 2]);
    return Image::from_raw(ihdr.width, ihdr.height, std::move(frame));
}

}  // namespace mv_core::image::png
