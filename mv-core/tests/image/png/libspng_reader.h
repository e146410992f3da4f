#pragma once

// Encoded files read back by libspng, an inflater and unfilter other than
// ours, so a fault shared by our encoder and decoder still shows.
#include <spng.h>

#include <cstdint>
#include <span>
#include <vector>

#include "mv-core/src/image/image.h"

namespace mv_core::image::testing {

// Whether libspng reads `file` as the colours of `source` with an opaque
// fourth byte.
inline bool libspng_reads_colours(std::span<const std::uint8_t> file, const ImageView& source) {
    spng_ctx* ctx = spng_ctx_new(0);
    std::size_t size = 0;
    std::vector<std::uint8_t> rgba;
    if (ctx && spng_set_png_buffer(ctx, file.data(), file.size()) == 0 &&
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        rgba.resize(size);
        if (spng_decode_image(ctx, rgba.data(), size, SPNG_FMT_RGBA8, 0) != 0) rgba.clear();
    }
    spng_ctx_free(ctx);
    if (rgba.size() != std::size_t{source.width()} * source.height() * 4) return false;
    const std::uint8_t* out = rgba.data();
    for (std::uint32_t y = 0; y < source.height(); ++y) {
        const auto row = source.row(y);
        for (std::size_t i = 0; i < row.size(); i += 4, out += 4) {
            if (out[0] != row[i + 2] || out[1] != row[i + 1] || out[2] != row[i] || out[3] != 255) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace mv_core::image::testing
