#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace mv_media::gif {

// Colours are counted in 32,768 cells of 5 bits a channel: key = (blue >> 3)
// | (green >> 3) << 5 | (red >> 3) << 10. Channel 0 is blue, 1 green, 2 red.
constexpr std::uint32_t kCellCount = 32768;
constexpr std::uint32_t kMaxPaletteSize = 255;  // index 255 stays free for "transparent"

inline std::uint32_t cell_key(const std::uint8_t* bgr) {
    return (bgr[0] >> 3) | (std::uint32_t{bgr[1]} >> 3) << 5 | (std::uint32_t{bgr[2]} >> 3) << 10;
}

struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// At most 255 colours for a histogram of cell counts, by median cut: the box
// with the widest count-weighted channel range is split at its median until
// 255 boxes exist or every box holds one cell. Each colour is the
// count-weighted mean of its box's cell centres. Deterministic: ties and
// sorts never depend on the standard library's choices.
std::vector<PaletteEntry> median_cut(std::span<const std::uint32_t, kCellCount> histogram);

}  // namespace mv_media::gif
