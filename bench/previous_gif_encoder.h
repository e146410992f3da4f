#pragma once

// The GIF encoder as it was before its palette mapping and LZW were made
// faster, kept to time the new one against and to check that both write the
// same bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mv-media/src/gif/encoder.h"
#include "mv-media/src/gif/palette.h"

namespace mv_bench::previous_gif {

using mv_media::gif::FrameRect;
using mv_media::gif::PaletteEntry;

class LzwCompressor {
public:
    LzwCompressor();
    std::vector<std::uint8_t> compress(std::span<const std::uint8_t> indices,
                                       std::uint8_t minimum_code_size);

private:
    void clear_table();
    std::vector<std::uint32_t> slots_;
};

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

}  // namespace mv_bench::previous_gif
