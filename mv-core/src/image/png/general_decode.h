#pragma once

#include <cstdint>
#include <span>

#include "mv-core/src/image/image.h"

namespace mv_core::image::png {

// Every kind of PNG, by libspng, as decode_png describes. The image data is
// first held to inflate_image_stream's rule, the one the quick truecolour
// decoder keeps; where zlib would read it otherwise, libspng is given the
// same scanlines in stored blocks, so that it never judges the data anew.
Result<Image> decode_general(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels);

}  // namespace mv_core::image::png
