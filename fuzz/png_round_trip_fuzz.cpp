// PNG round trips: a file that decodes, encoded and decoded again, gives the
// same colours with an opaque fourth byte; and any image of 1 to 64 columns
// (the narrow ones reach the filters' edges) encodes to a file that decodes
// to its colours, read by our decoder and by libspng.
//
// Input: a PNG file, or else a byte of width and then the pixels.

#include <spng.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "fuzz/check.h"
#include "mv-core/src/image/png/chunks.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/encode.h"

namespace image = mv_core::image;

namespace {

constexpr std::uint64_t kMaxPixels = 1u << 20;

// The file read by libspng as red, green, blue and alpha; nothing when it
// refuses it.
std::vector<std::uint8_t> libspng_pixels(std::span<const std::uint8_t> file) {
    spng_ctx* ctx = spng_ctx_new(0);
    std::size_t size = 0;
    std::vector<std::uint8_t> pixels;
    if (ctx && spng_set_png_buffer(ctx, file.data(), file.size()) == 0 &&
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        pixels.resize(size);
        if (spng_decode_image(ctx, pixels.data(), size, SPNG_FMT_RGBA8, 0) != 0) pixels.clear();
    }
    spng_ctx_free(ctx);
    return pixels;
}

void check_libspng_reads_same_colours(const image::Image& source,
                                      std::span<const std::uint8_t> file) {
    const auto rgba = libspng_pixels(file);
    const auto a = source.pixels();
    MV_FUZZ_CHECK(rgba.size() == a.size(), "libspng refuses an encoded image");
    for (std::size_t i = 0; i < a.size(); i += image::kBytesPerPixel) {
        const bool same = rgba[i] == a[i + 2] && rgba[i + 1] == a[i + 1] && rgba[i + 2] == a[i];
        MV_FUZZ_CHECK(same && rgba[i + 3] == 255, "libspng reads another colour");
    }
}

void check_encodes_to_same_colours(const image::Image& source, unsigned threads) {
    auto encoded = image::png::encode_png(source.view(), threads);
    MV_FUZZ_CHECK(encoded, "an image that does not encode");
    check_libspng_reads_same_colours(source, *encoded);
    auto back = image::png::decode_png(*encoded, kMaxPixels);
    MV_FUZZ_CHECK(back, "an encoded image that does not decode");
    MV_FUZZ_CHECK(back->width() == source.width() && back->height() == source.height(),
                  "the size changed on the way");
    const auto a = source.pixels();
    const auto b = back->pixels();
    for (std::size_t i = 0; i < a.size(); i += image::kBytesPerPixel) {
        MV_FUZZ_CHECK(std::memcmp(&a[i], &b[i], 3) == 0, "a colour changed on the way");
        MV_FUZZ_CHECK(b[i + 3] == 255, "an encoded pixel is not opaque");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span bytes(data, size);
    if (size >= 8 && std::memcmp(data, image::png::kSignature, 8) == 0) {
        auto decoded = image::png::decode_png(bytes, kMaxPixels);
        if (decoded) check_encodes_to_same_colours(*decoded, 1);
        return 0;
    }
    if (size < 1 + image::kBytesPerPixel) return 0;
    const std::uint32_t width = 1 + data[0] % 64;
    const std::size_t row = width * image::kBytesPerPixel;
    const auto height = static_cast<std::uint32_t>((size - 1) / row);
    if (height == 0) return 0;
    std::vector<std::uint8_t> pixels(data + 1, data + 1 + row * height);
    auto source = image::Image::from_raw(width, height, std::move(pixels));
    MV_FUZZ_CHECK(source, "a raw image was refused");
    // One thread, and several: bands of rows are filtered apart.
    check_encodes_to_same_colours(*source, 1);
    check_encodes_to_same_colours(*source, 3);
    return 0;
}
