/*
 * Implements the checks and ownership moves behind Image and ImageView. Both factories pass
 * through size_fault before the private constructor, so a newly made Image has pixels matching its
 * dimensions, whichever of the two buffer types holds them.
 */
#include "mv-core/src/image/image.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <string>

#include "mv-core/src/image/crop_into.h"

namespace mv_core::image {

ImageView::ImageView(std::span<const std::uint8_t> pixels, std::uint64_t stride,
                     std::uint32_t width, std::uint32_t height)
    : pixels_(pixels), stride_(stride), width_(width), height_(height) {
    // The last row needs only its pixels, not a full stride. Testing for height 0 first keeps
    // height - 1 from wrapping.
    assert(width == 0 || height == 0 ||
           pixels.size() >= stride * (height - 1) + std::uint64_t{width} * kBytesPerPixel);
}

namespace {

// InvalidImage unless `size` bytes hold a width × height image of at least
// one pixel.
std::optional<Error> size_fault(std::uint32_t width, std::uint32_t height, std::size_t size) {
    const std::uint64_t expected = std::uint64_t{width} * height * kBytesPerPixel;
    if (width != 0 && height != 0 && size == expected) return std::nullopt;
    return Error::invalid_image(std::to_string(width) + "x" + std::to_string(height) + " len " +
                                std::to_string(size));
}

}  // namespace

Result<Image> Image::from_raw(std::uint32_t width, std::uint32_t height,
                              std::vector<std::uint8_t> pixels) {
    if (auto fault = size_fault(width, height, pixels.size())) return *fault;
    return Image(std::move(pixels), width, height);
}

Result<Image> Image::from_unzeroed(std::uint32_t width, std::uint32_t height,
                                   UnzeroedBytes pixels) {
    if (auto fault = size_fault(width, height, pixels.size())) return *fault;
    return Image(std::move(pixels), width, height);
}

std::vector<std::uint8_t> Image::take_pixels() && {
    if (auto* vector = std::get_if<std::vector<std::uint8_t>>(&pixels_)) return std::move(*vector);
    auto& unzeroed = std::get<UnzeroedBytes>(pixels_);
    // The two vector types differ in their allocator, so the memory cannot be moved across and the
    // bytes are copied.
    std::vector<std::uint8_t> copy(unzeroed.begin(), unzeroed.end());
    unzeroed = {};
    return copy;
}

// Dimensions count as well as bytes, since 2x3 and 3x2 images are equally long. How the pixels are
// stored does not matter.
bool operator==(const Image& a, const Image& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ &&
           std::ranges::equal(a.pixels(), b.pixels());
}

Result<Image> ImageView::crop(const Rect& rect) const { return crop_into(*this, rect, {}); }

}  // namespace mv_core::image
