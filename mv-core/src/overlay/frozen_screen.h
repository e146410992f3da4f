#pragma once

#include <cstdint>
#include <optional>

#include "mv-core/src/geometry/geometry.h"

namespace mv_core::overlay {

// Borrowed pixels of the frozen screen grab (blue, green, red, fourth byte;
// rows top to bottom), pixel (0, 0) at the virtual screen's top-left corner.
struct FrozenScreen {
    const std::uint8_t* bits = nullptr;
    std::uint64_t stride = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // 0xRRGGBB of the pixel at (x, y) of the grab; none outside it.
    std::optional<std::uint32_t> rgb_at(std::int64_t x, std::int64_t y) const {
        if (!bits || x < 0 || y < 0 || x >= width || y >= height) return std::nullopt;
        const std::uint8_t* p = bits + static_cast<std::uint64_t>(y) * stride + x * 4;
        return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
};

}  // namespace mv_core::overlay
