#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mv-media/src/gif/lzw.h"
#include "mv-media/src/gif/palette.h"

namespace mv_media::gif {

// A rectangle of frame pixels.
struct FrameRect {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// Turns equally sized BGRx frames into one looping GIF89a stream in memory.
// Each frame is stored as the smallest rectangle that changed since the last
// changed frame, unchanged pixels inside it as the transparent index 255,
// with a palette of its own. A frame is written one call late, so that
// unchanged successors can lengthen its delay. Owned by one thread.
class GifEncoder {
public:
    GifEncoder(std::uint32_t width, std::uint32_t height);

    // `pixels` must hold exactly width × height × 4 bytes: a frame of any
    // other size breaks the caller's contract ("frame size") and is refused
    // with false, changing nothing. `delay` is in hundredths of a second.
    [[nodiscard]] bool add_frame(std::span<const std::uint8_t> pixels, std::uint32_t delay);

    // Writes the pending frame and the trailer, and hands the stream over.
    std::vector<std::uint8_t> finish() &&;

    std::uint32_t frames_written() const { return frames_written_; }

private:
    struct PendingFrame {
        std::vector<std::uint8_t> indices;
        std::vector<PaletteEntry> palette;
        FrameRect rect;
        bool transparent = false;
        std::uint32_t delay = 0;
    };

    std::optional<FrameRect> changed_rect(std::span<const std::uint8_t> pixels) const;
    std::vector<std::uint8_t> map_pixels(std::span<const std::uint8_t> pixels,
                                         const FrameRect& rect,
                                         const std::vector<PaletteEntry>& palette) const;
    void write_frame();

    std::vector<std::uint8_t> output_;
    std::optional<std::vector<std::uint8_t>> previous_;
    std::optional<PendingFrame> pending_;
    std::uint32_t width_;
    std::uint32_t height_;
    std::uint32_t frames_written_ = 0;
    LzwCompressor lzw_;
};

}  // namespace mv_media::gif
