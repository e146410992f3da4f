#include "mv-core/src/image/png/decode.h"

#include <spng.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/image/png/essential_chunks.h"
#include "mv-core/src/image/png/image_stream.h"
#include "mv-core/src/image/png/truecolour_decode.h"

namespace mv_core::image::png {
namespace {

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const noexcept { spng_ctx_free(ctx); }
};

Error codec_error(int code) { return Error::decode(spng_strerror(code)); }

// Only IHDR, PLTE, tRNS, IDAT and IEND reach libspng, none of them cached
// beyond a palette: ancillary chunks get no room at all, whatever their
// length says.
constexpr std::size_t kChunkLimit = 4096;
constexpr std::size_t kChunkCacheLimit = 64 * 1024;

}  // namespace

Result<Image> decode_png(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
    if (bytes.empty()) return Error::decode("no data");
    if (auto quick = png::decode_truecolour(bytes, max_pixels)) return std::move(*quick);
    // Only the chunks that make the picture reach the decoder: a compressed
    // text chunk or colour profile could otherwise inflate to gigabytes.
    const png::EssentialChunks png = png::essential_chunks(bytes);
    std::unique_ptr<spng_ctx, ContextDeleter> ctx(spng_ctx_new(0));
    if (!ctx) return Error::decode("out of memory");
    if (spng_set_chunk_limits(ctx.get(), kChunkLimit, kChunkCacheLimit) != 0) {
        return Error::decode("chunk limits refused");
    }
    if (int code = spng_set_png_buffer(ctx.get(), png.bytes.data(), png.bytes.size())) {
        return codec_error(code);
    }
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
        png::scanline_bytes(ihdr.width, ihdr.height, ihdr.bit_depth, ihdr.color_type,
                            ihdr.interlace_method ? png::Interlace::Adam7 : png::Interlace::None);
    if (!png::image_data_can_fill(png.image_data_bytes, scanlines)) {
        return Error::decode("image data too short for the image size");
    }
    // libspng stops reading once the last row is filled, so it would take a
    // stream with a wrong Adler-32 or with data past the scanlines: the
    // stream is judged first, by the rule the fast path keeps too.
    if (auto fault = png::check_image_stream(png.image_data(), scanlines)) return *fault;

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
