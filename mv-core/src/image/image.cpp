#include "mv-core/src/image/image.h"

#include <cassert>
#include <string>

#include "mv-core/src/image/crop_into.h"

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

Result<Image> ImageView::crop(const Rect& rect) const { return crop_into(*this, rect, {}); }

}  // namespace mv_core::image
