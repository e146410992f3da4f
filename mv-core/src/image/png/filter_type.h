#pragma once

// The filter type byte that begins each scanline, as the restoring reads it.
#include <cstdint>
#include <optional>

#include "mv-core/src/image/png/filter.h"

namespace mv_core::image::png {

// Nothing for a byte above 4, which no file may carry.
inline std::optional<Filter> filter_type(std::uint8_t byte) {
    if (byte > static_cast<std::uint8_t>(Filter::Paeth)) return std::nullopt;
    return static_cast<Filter>(byte);
}

}  // namespace mv_core::image::png
