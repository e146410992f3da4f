#pragma once

#include <cstdint>
#include <vector>

#include "mv-core/src/base/result.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/image/image.h"

namespace mv_core::image {

// view.crop(rect), written into `buffer`, whose contents do not matter:
// with room enough it is not allocated again, so memory written once
// before (a WarmBuffer) spares the system its first fill of the pages.
Result<Image> crop_into(const ImageView& view, const Rect& rect, std::vector<std::uint8_t> buffer);

}  // namespace mv_core::image
