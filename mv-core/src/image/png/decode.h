#pragma once

#include <cstdint>
#include <span>

#include "mv-core/src/image/image.h"

namespace mv_core::image::png {

// Pixel limits callers pass: everywhere, and for the editor's export.
inline constexpr std::uint64_t kDecodeLimitPixels = 0x10000000;
inline constexpr std::uint64_t kEditorExportLimitPixels = 100'000'000;

// The first image of a PNG file as an Image. Palettes, transparency and
// small samples are expanded, 16-bit samples cut to 8 bits; grey becomes
// equal blue, green and red; alpha lands in the fourth byte (else 255).
// TooLarge when the header names more than min(max_pixels, 2^28) pixels,
// checked before any pixel memory is taken; Decode for anything else.
Result<Image> decode_png(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels);

}  // namespace mv_core::image::png
