/*
 * Decodes one PNG per call and moves the pixels into the result, leaving no shared state between
 * concurrent calls.
 */
#include "mv-core/src/pdf/page_source.h"

#include "mv-core/src/image/png/decode.h"

namespace mv_core::pdf {

Result<PagePixels> PngPages::page(std::size_t index) const {
    auto decoded = image::png::decode_png(files_[index], max_pixels_);
    if (!decoded) return std::move(decoded).error();
    return PagePixels::owned(std::move(decoded).value());
}

}  // namespace mv_core::pdf
