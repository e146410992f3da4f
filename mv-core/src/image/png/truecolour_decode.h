#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "mv-core/src/base/result.h"
#include "mv-core/src/image/image.h"

namespace mv_core::image::png {

// The quick way through the files the system writes, and most others:
// 8-bit red-green-blue(-alpha) without interlacing, palette, transparency
// chunk or unknown critical chunk. The image data is inflated in one piece
// straight into the frame's memory, unfiltered there and rearranged into
// the Image layout in place. Ancillary chunks are skipped unread, as by
// essential_chunks.
//
// Nothing whenever the file is of another kind or its structure is anything
// but plain (a broken chunk, a bad CRC, a chunk out of place), or it passes
// the pixel limit or has too little image data: the general decoder then
// judges the file, with its own results and error texts. The image data of
// a plain file is held to the rule of inflate_image_stream, as the general
// decoder holds it, with the same texts; a filter type above 4 gives
// "invalid scanline filter", as there.
std::optional<Result<Image>> decode_truecolour(std::span<const std::uint8_t> bytes,
                                               std::uint64_t max_pixels);
}  // namespace mv_core::image::png
