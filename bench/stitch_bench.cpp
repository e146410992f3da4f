// Stitches 80 frames of 1920 × 1000 scrolled by 120 rows (or columns) each,
// as a long page between fixed bars gives them, and prints the time per
// frame, in both directions.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mv-core/src/scroll/stitch.h"

namespace {

using mv_core::image::Image;

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1000;
constexpr std::uint32_t kFrames = 80;
constexpr std::uint32_t kStep = 120;
constexpr std::uint32_t kTopBar = 60;
constexpr std::uint32_t kBottomBar = 40;

void fill_row(std::uint8_t* row, std::uint32_t width, std::uint32_t id) {
    for (std::uint32_t x = 0; x < width; ++x) {
        std::uint32_t v = (id + 1) * 2654435761u ^ (x / 3 * 40503u);
        v ^= v >> 15;
        std::memcpy(row + std::size_t{x} * 4, &v, 4);
    }
}

// Frames scrolled up; `height` is the span in the scroll direction.
std::vector<Image> make_frames(std::uint32_t width, std::uint32_t height) {
    const std::size_t row_bytes = std::size_t{width} * 4;
    std::vector<Image> frames;
    for (std::uint32_t j = 0; j < kFrames; ++j) {
        std::vector<std::uint8_t> pixels(row_bytes * height);
        for (std::uint32_t y = 0; y < height; ++y) {
            std::uint32_t id = 0;
            if (y < kTopBar) {
                id = 10000000 + y;
            } else if (y >= height - kBottomBar) {
                id = 20000000 + y;
            } else {
                id = j * kStep + y;
            }
            fill_row(pixels.data() + y * row_bytes, width, id);
        }
        frames.push_back(std::move(*Image::from_raw(width, height, std::move(pixels))));
    }
    return frames;
}

}  // namespace

int main() {
    using mv_core::stitch::Direction;
    for (const Direction direction : {Direction::Vertical, Direction::Horizontal}) {
        std::vector<Image> frames;
        if (direction == Direction::Vertical) {
            frames = make_frames(kWidth, kHeight);
        } else {
            for (const Image& frame : make_frames(kHeight, kWidth)) {
                frames.push_back(mv_core::stitch::transpose(frame));
            }
        }
        const auto start = std::chrono::steady_clock::now();
        const auto result = mv_core::stitch::stitch(frames, direction);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (!result) return 1;
        std::printf("%s: %u frames of %ux%u -> %ux%u %s, %.2f ms per frame (%.0f ms total)\n",
                    direction == Direction::Vertical ? "vertical" : "horizontal", kFrames, kWidth,
                    kHeight, result->image.width(), result->image.height(),
                    std::string(mv_core::stitch::status_name(result->status)).c_str(), ms / kFrames,
                    ms);
    }
    return 0;
}
