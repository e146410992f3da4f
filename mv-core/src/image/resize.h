#pragma once

#include <cstdint>

#include "mv-core/src/image/image.h"

namespace mv_core::image {

// Shrinks (never enlarges) to fit max_width × max_height keeping the aspect
// ratio, averaging each block of source pixels; at least 1 × 1.
Image resize_to_fit(const ImageView& view, std::uint32_t max_width, std::uint32_t max_height);

}  // namespace mv_core::image
