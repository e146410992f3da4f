#include "mv-core/src/image/image.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace mv_core::image {

ImageView::ImageView(std::span<const std::uint8_t> pixels, std::uint64_t stride,
                     std::uint32_t width, std::uint32_t height)
    : pixels_(pixels), stride_(stride), width_(width), height_(height) {
    assert(width == 0 || height == 0 ||
           pixels.size() >= stride * (height - 1) + std::uint64_t{width} * kBytesPerPixel);
}

Result<Image> Image::from_raw(std::uint32_t width, std::uint32_t height,
                              std::vector<std::uint8_t> pixels) {
    const std::uint64_t expected = std::uint64_t{width} * height * kBytesPerPixel;
    if (width == 0 || height == 0 || pixels.size() != expected) {
        return Error::invalid_image(std::to_string(width) + "x" + std::to_string(height) + " len " +
                                    std::to_string(pixels.size()));
    }
    return Image(std::move(pixels), width, height);
}

Result<Image> ImageView::crop(const Rect& rect) const {
    // In 64 bits, so that x + w cannot overflow for rectangles near the
    // limits of 32 bits; the results fit the view, hence 32 bits again.
    const std::int64_t left = std::max<std::int64_t>(rect.x, 0);
    const std::int64_t right = std::min<std::int64_t>(width_, std::int64_t{rect.x} + rect.w);
    const std::int64_t top = std::max<std::int64_t>(rect.y, 0);
    const std::int64_t bottom = std::min<std::int64_t>(height_, std::int64_t{rect.y} + rect.h);
    if (right - left <= 0 || bottom - top <= 0) return Error::empty_selection();

    const auto width = static_cast<std::uint32_t>(right - left);
    const auto height = static_cast<std::uint32_t>(bottom - top);
    const std::size_t row_bytes = std::size_t{width} * kBytesPerPixel;
    std::vector<std::uint8_t> out(row_bytes * height);
    for (std::uint32_t i = 0; i < height; ++i) {
        const std::uint64_t start = (top + i) * stride_ + left * kBytesPerPixel;
        std::copy_n(pixels_.data() + start, row_bytes, out.data() + i * row_bytes);
    }
    return Image::from_raw(width, height, std::move(out));
}

}  // namespace mv_core::image
