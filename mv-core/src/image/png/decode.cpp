/*
 * Tries the truecolour decoder first; when that yields nothing, the general decoder starts over on
 * the same bytes and pixel limit.
 */
#include "mv-core/src/image/png/decode.h"

#include "mv-core/src/image/png/general_decode.h"
#include "mv-core/src/image/png/truecolour_decode.h"

namespace mv_core::image::png {

Result<Image> decode_png(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
    if (auto quick = decode_truecolour(bytes, max_pixels)) return std::move(*quick);
    return decode_general(bytes, max_pixels);
}

}  // namespace mv_core::image::png
