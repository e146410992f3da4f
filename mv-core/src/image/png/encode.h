#pragma once

#include <cstdint>
#include <vector>

#include "mv-core/src/image/image.h"

namespace mv_core::image::png {

// Images of more pixels than this are refused as TooLarge.
inline constexpr std::uint64_t kMaxPngPixels = 0x10000000;

// An 8-bit RGB PNG of the view (chunks IHDR, sRGB, IDAT…, IEND; the fourth
// pixel byte is dropped), compressed for speed with adaptive row filters,
// spread over the machine's cores. TooLarge beyond kMaxPngPixels; Encode
// when compression fails.
Result<std::vector<std::uint8_t>> encode_png(const ImageView& view);

// As encode_png, on at most `threads` threads (1: the calling thread only).
Result<std::vector<std::uint8_t>> encode_png(const ImageView& view, unsigned threads);

}  // namespace mv_core::image::png
