#pragma once

// Walks the frame records of a GIF stream written by the encoder: enough to
// check rectangles, delays, flags and palettes without decoding pixels.
#include <cstdint>
#include <vector>

#include "mv-media/src/gif/encoder.h"

namespace mv_media::gif::testing {

struct WalkedFrame {
    FrameRect rect;
    std::uint8_t packed = 0;  // graphic control flags
    std::uint32_t delay = 0;
    std::vector<PaletteEntry> table;  // all 256 local entries
    std::vector<std::uint8_t> data;   // LZW bytes, sub-blocks joined
};

inline std::uint32_t u16_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b.at(at) | (std::uint32_t{b.at(at + 1)} << 8);
}

// Frames in stream order; throws std::out_of_range on a truncated stream.
inline std::vector<WalkedFrame> walk_frames(const std::vector<std::uint8_t>& gif) {
    std::vector<WalkedFrame> frames;
    std::size_t at = 32;
    while (gif.at(at) == 0x21) {
        WalkedFrame frame;
        frame.packed = gif.at(at + 3);
        frame.delay = u16_at(gif, at + 4);
        at += 8;
        frame.rect = {u16_at(gif, at + 1), u16_at(gif, at + 3), u16_at(gif, at + 5),
                      u16_at(gif, at + 7)};
        at += 10;
        for (int i = 0; i < 256; ++i, at += 3)
            frame.table.push_back({gif.at(at), gif.at(at + 1), gif.at(at + 2)});
        at += 1;  // minimum code size
        while (const std::uint8_t length = gif.at(at)) {
            frame.data.insert(frame.data.end(), gif.begin() + static_cast<std::ptrdiff_t>(at + 1),
                              gif.begin() + static_cast<std::ptrdiff_t>(at + 1 + length));
            at += 1 + length;
        }
        at += 1;
        frames.push_back(std::move(frame));
    }
    if (gif.at(at) != 0x3B || at + 1 != gif.size())
        throw std::out_of_range("no trailer at the end");
    return frames;
}

// A width × height BGRx frame of one colour.
inline std::vector<std::uint8_t> solid(std::uint32_t width, std::uint32_t height, std::uint8_t r,
                                       std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = b;
        pixels[i + 1] = g;
        pixels[i + 2] = r;
        pixels[i + 3] = 255;
    }
    return pixels;
}

inline void paint(std::vector<std::uint8_t>& pixels, std::uint32_t width, FrameRect area,
                  std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (std::uint32_t y = area.top; y < area.top + area.height; ++y) {
        for (std::uint32_t x = area.left; x < area.left + area.width; ++x) {
            std::uint8_t* p = &pixels[(std::size_t{y} * width + x) * 4];
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
}

}  // namespace mv_media::gif::testing
