#pragma once

// Random images for the PNG property tests, in a buffer of their own with
// any stride, so that rows start at every alignment.
#include <cstdint>
#include <random>
#include <vector>

#include "mv-core/src/image/image.h"

namespace mv_core::image::testing {

enum class Content : std::uint8_t {
    Noise,   // every byte random
    Screen,  // flat runs, sparse detail, and rows repeating the one above
};

struct RandomImage {
    std::vector<std::uint8_t> bytes;
    std::uint64_t stride = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    ImageView view() const { return ImageView(bytes, stride, width, height); }

    // What decoding gives back: the view's pixels packed, fourth byte 255.
    Image decoded() const {
        std::vector<std::uint8_t> px;
        px.reserve(std::size_t{width} * height * 4);
        for (std::uint32_t y = 0; y < height; ++y) {
            const auto row = view().row(y);
            for (std::size_t i = 0; i < row.size(); i += 4) {
                px.insert(px.end(), {row[i], row[i + 1], row[i + 2], 0xFF});
            }
        }
        return *Image::from_raw(width, height, std::move(px));
    }
};

inline RandomImage random_image(std::uint32_t width, std::uint32_t height, std::uint32_t padding,
                                Content content, std::uint32_t seed) {
    RandomImage image;
    image.width = width;
    image.height = height;
    image.stride = std::uint64_t{width} * 4 + padding;
    std::mt19937 random(seed);
    image.bytes.resize(image.stride * height);
    for (auto& b : image.bytes) b = std::uint8_t(random());
    if (content == Content::Noise) return image;

    std::uint8_t colour[4] = {0xF0, 0xF0, 0xF0, 0};
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = image.bytes.data() + y * image.stride;
        if (y > 0 && random() % 2 == 0) {
            std::copy_n(row - image.stride, std::size_t{width} * 4, row);
            continue;
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            if (random() % 64 == 0) {
                for (auto& c : colour) c = std::uint8_t(random());
            }
            std::uint8_t* px = row + std::size_t{x} * 4;
            std::copy_n(colour, 4, px);
            if (random() % 16 == 0) px[random() % 3] ^= std::uint8_t(random());
        }
    }
    return image;
}

}  // namespace mv_core::image::testing
