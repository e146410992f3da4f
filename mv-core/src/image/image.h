#pragma once

// The raster image of the capture engine. Pixels are four bytes each in the
// order blue, green, red, fourth byte, rows top to bottom: exactly what a
// 32-bit top-down bitmap section holds, so a screen grab becomes an image by
// plain row copies. The fourth byte is no meaningful alpha for screen grabs.
// The operations on images live in mv-core/src/image/.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/geometry/geometry.h"

namespace mv_core::image {

inline constexpr std::size_t kBytesPerPixel = 4;

class Image;

// An allocator whose `resize` and sized construction leave bytes as they
// were instead of zeroing them, for buffers their maker writes whole.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() noexcept = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// Bytes made without being zeroed: every one must be written before it is
// read.
using UnzeroedBytes = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

// Borrowed pixels (of an image or a screen grab) with a stride in bytes per
// row. It never owns its bytes; the owner must outlive it.
class ImageView {
public:
    // `pixels` must hold at least stride × (height − 1) + width × 4 bytes
    // (checked in debug builds). A stride of 0 repeats one row.
    ImageView(std::span<const std::uint8_t> pixels, std::uint64_t stride, std::uint32_t width,
              std::uint32_t height);

    std::span<const std::uint8_t> pixels() const noexcept { return pixels_; }
    std::uint64_t stride() const noexcept { return stride_; }
    std::uint32_t width() const noexcept { return width_; }
    std::uint32_t height() const noexcept { return height_; }

    // The width × 4 bytes of row y (y < height).
    std::span<const std::uint8_t> row(std::uint32_t y) const noexcept {
        return pixels_.subspan(static_cast<std::size_t>(y * stride_),
                               static_cast<std::size_t>(width_) * kBytesPerPixel);
    }

    // A copy of the part of `rect` inside the view; EmptySelection when
    // nothing of it is inside.
    Result<Image> crop(const Rect& rect) const;

private:
    std::span<const std::uint8_t> pixels_;
    std::uint64_t stride_;
    std::uint32_t width_;
    std::uint32_t height_;
};

// An owned image of at least 1 × 1 pixels, its rows tightly packed.
class Image {
public:
    // Takes over `pixels` when width and height are not 0 and its length is
    // width × height × 4; else InvalidImage "{w}x{h} len {n}".
    static Result<Image> from_raw(std::uint32_t width, std::uint32_t height,
                                  std::vector<std::uint8_t> pixels);
    // The same for a buffer made unzeroed (a decoder's frame, which it
    // overwrites whole).
    static Result<Image> from_unzeroed(std::uint32_t width, std::uint32_t height,
                                       UnzeroedBytes pixels);

    std::uint32_t width() const noexcept { return width_; }
    std::uint32_t height() const noexcept { return height_; }
    std::span<const std::uint8_t> pixels() const noexcept {
        return std::visit([](const auto& bytes) { return std::span<const std::uint8_t>(bytes); },
                          pixels_);
    }
    // Writable pixels; the length stays fixed.
    std::span<std::uint8_t> mutable_pixels() noexcept {
        return std::visit([](auto& bytes) { return std::span<std::uint8_t>(bytes); }, pixels_);
    }
    // Hands the buffer over (e.g. to a pin window), leaving the image spent.
    // Pixels made unzeroed are copied once into the vector.
    std::vector<std::uint8_t> take_pixels() &&;

    // A view of the whole image, stride width × 4.
    ImageView view() const noexcept {
        return ImageView(pixels(), static_cast<std::uint64_t>(width_) * kBytesPerPixel, width_,
                         height_);
    }

    // Replaces each block × block square of `rect` (clipped to the image) by
    // its average colour with a fourth byte of 255; blocks below 2 become 2.
    void pixelate(const Rect& rect, std::uint32_t block);

    // An anti-aliased ring around (cx, cy), its inside washed with `fill`
    // (0..1) of the same colour. `colour` is 0xRRGGBB; the fourth byte is
    // left as it is.
    void draw_ring(float cx, float cy, float radius, float thickness, std::uint32_t colour,
                   float fill);

    friend bool operator==(const Image& a, const Image& b);

private:
    using Pixels = std::variant<std::vector<std::uint8_t>, UnzeroedBytes>;
    Image(Pixels pixels, std::uint32_t width, std::uint32_t height)
        : pixels_(std::move(pixels)), width_(width), height_(height) {}

    Pixels pixels_;
    std::uint32_t width_;
    std::uint32_t height_;
};

}  // namespace mv_core::image
