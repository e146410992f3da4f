/*
 * Serialises a view into one block of memory: the header is appended field by field, then the
 * buffer grows to its full size and the rows are copied in from last to first.
 */
#include "mv-core/src/image/dib.h"

#include <algorithm>

namespace mv_core::image {
namespace {

// Writes the low byte first, as the format demands, whatever the byte order of the processor.
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(v >> shift));
}

constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 DPI

}  // namespace

std::vector<std::uint8_t> to_dib(const ImageView& view) {
    // Rounds up to a multiple of 4: a width of 5 gives 15 bytes, padded to 16.
    const std::size_t row_size = (std::size_t{view.width()} * 3 + 3) & ~std::size_t{3};
    const std::size_t image_size = row_size * view.height();
    std::vector<std::uint8_t> out;
    out.reserve(kDibHeaderSize + image_size);
    put_u32(out, kDibHeaderSize);
    put_u32(out, view.width());   // signed in the header; images stay below 2^31
    put_u32(out, view.height());  // positive: bottom-up rows
    put_u16(out, 1);              // planes
    put_u16(out, 24);             // bits per pixel
    put_u32(out, 0);              // BI_RGB
    put_u32(out, static_cast<std::uint32_t>(image_size));
    put_u32(out, kPixelsPerMetre);
    put_u32(out, kPixelsPerMetre);
    put_u32(out, 0);  // colours used
    put_u32(out, 0);  // important colours

    out.resize(kDibHeaderSize + image_size);  // zero padding included
    std::uint8_t* dst = out.data() + kDibHeaderSize;
    // Testing before the decrement lets the unsigned y reach row 0 and stop without wrapping, also
    // for height 0.
    for (std::uint32_t y = view.height(); y-- > 0; dst += row_size) {
        const std::uint8_t* src = view.row(y).data();
        // Source and target both store blue, green, red, so no bytes are swapped.
        for (std::uint32_t x = 0; x < view.width(); ++x) std::copy_n(src + x * 4, 3, dst + x * 3);
    }
    return out;
}

}  // namespace mv_core::image
