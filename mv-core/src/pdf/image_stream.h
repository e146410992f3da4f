#pragma once

// A page's image as the PDF stores it: its RGB samples compressed into one
// zlib stream.

#include <cstdint>
#include <vector>

#include "mv-core/src/base/result.h"
#include "mv-core/src/image/image.h"

namespace mv_core::pdf {

struct ImageStream {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> compressed;
};

// Red, green and blue of every pixel (bytes 2, 1 and 0), rows top to bottom,
// unpadded, the fourth byte dropped, in one zlib stream at the fastest level
// (header 78 01). The samples are made a band of rows at a time, so only the
// compressed copy grows with the image; zlib writes the same stream however
// its input is handed over.
Result<ImageStream> compress_image(const image::ImageView& view);

}  // namespace mv_core::pdf
