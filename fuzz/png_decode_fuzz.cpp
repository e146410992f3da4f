// PNG decoding: any bytes decode or are refused without harm and without a
// large allocation (libFuzzer's memory limits report one), and a decoded
// image is the size its header names, within the limit asked for.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/check.h"
#include "mv-core/src/image/png/decode.h"

namespace image = mv_core::image;

namespace {
// Small enough that a refused file is quick, large enough for real frames.
constexpr std::uint64_t kMaxPixels = 1u << 22;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto decoded = image::png::decode_png(std::span(data, size), kMaxPixels);
    if (!decoded) return 0;
    const std::uint64_t pixels = std::uint64_t{decoded->width()} * decoded->height();
    MV_FUZZ_CHECK(pixels >= 1 && pixels <= kMaxPixels, "an image outside the pixel limit");
    MV_FUZZ_CHECK(decoded->pixels().size() == pixels * image::kBytesPerPixel,
                  "pixels that do not fill the frame");
    return 0;
}
