#pragma once

#include <cstdint>

namespace mv_core::geometry {

// A length designed for 96 DPI in pixels at `dpi`, rounding half up:
// (dpi × length + 48) ÷ 96. At 144 DPI 13 becomes 20, 2 becomes 3.
constexpr std::int32_t scale_px(std::uint32_t dpi, std::uint32_t length) {
    return static_cast<std::int32_t>((static_cast<std::uint64_t>(dpi) * length + 48) / 96);
}

}  // namespace mv_core::geometry
