#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "mv-media/src/gif_recording/frame_queue.h"

namespace mv_media::gif_recording {

struct EncodedGif {
    std::vector<std::uint8_t> bytes;
    std::uint32_t frames = 0;  // image frames in the file
};

// The body of the encoder thread: feeds every received frame to a GIF
// encoder, each shown until the next one was taken (at least 2/100 s), the
// last one for one frame interval. None when the encoder refused a frame,
// which the recording reports as a failed encoder.
std::optional<EncodedGif> encode_frames(FrameQueue& queue, std::uint32_t width,
                                        std::uint32_t height, std::uint32_t fps);

}  // namespace mv_media::gif_recording
