#pragma once

// Small images for the image tests.
#include <cstdint>
#include <vector>

#include "mv-core/src/image/image.h"

namespace mv_core::image::testing {

// w × h pixels all of the colour (b, g, r, fourth).
inline Image solid(std::uint32_t w, std::uint32_t h, std::uint8_t b, std::uint8_t g, std::uint8_t r,
                   std::uint8_t fourth = 0) {
    std::vector<std::uint8_t> px;
    px.reserve(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < std::size_t{w} * h; ++i) px.insert(px.end(), {b, g, r, fourth});
    return *Image::from_raw(w, h, std::move(px));
}

// Pixel (x, y) is (x, y, x ^ y, 9), each byte taken modulo 256.
inline Image pattern(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> px;
    px.reserve(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            px.insert(px.end(), {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 9});
        }
    }
    return *Image::from_raw(w, h, std::move(px));
}

inline const std::uint8_t* pixel_at(const Image& image, std::uint32_t x, std::uint32_t y) {
    return &image.pixels()[(std::size_t{y} * image.width() + x) * 4];
}

inline std::vector<std::uint8_t> bytes_at(const Image& image, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = pixel_at(image, x, y);
    return {p, p + 4};
}

}  // namespace mv_core::image::testing
