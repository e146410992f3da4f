/*
 * Drains a queue of captured frames into one GIF. A frame's delay is known only when the next
 * arrives, so the loop holds one frame back and adds it afterwards. A refused frame closes the
 * receiving side and discards the result.
 */
#include "mv-media/src/gif_recording/encoder_thread.h"

#include <algorithm>
#include <chrono>

#include "mv-media/src/gif/encoder.h"

namespace mv_media::gif_recording {
namespace {

std::uint32_t delay_between(Clock::time_point from, Clock::time_point to) {
    const auto ms =
        to > from ? std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count() : 0;
    // Whole hundredths, rounded down: 45 ms gives 4. Shorter gaps and clocks running backwards
    // give 2.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(ms / 10, 2, UINT32_MAX));
}

}  // namespace

std::optional<EncodedGif> encode_frames(FrameQueue& queue, std::uint32_t width,
                                        std::uint32_t height, std::uint32_t fps) {
    mv_media::gif::GifEncoder encoder(width, height);
    std::optional<GifFrame> held;
    bool refused = false;
    while (std::optional<GifFrame> frame = queue.receive()) {
        if (held &&
            !encoder.add_frame(held->pixels, delay_between(held->taken_at, frame->taken_at))) {
            refused = true;
            break;
        }
        held = std::move(frame);
    }
    // The last frame has no successor, so it lasts one frame period: 3 at 30 fps, 100 at 0.
    if (!refused && held &&
        !encoder.add_frame(held->pixels, std::max(100 / std::max(fps, 1u), 2u))) {
        refused = true;
    }
    if (refused) {
        queue.close_receiving();
        return std::nullopt;
    }
    // The encoder writes each frame one call late: the last one is pending.
    const std::uint32_t frames = encoder.frames_written() + (held ? 1 : 0);
    return EncodedGif{std::move(encoder).finish(), frames};
}

}  // namespace mv_media::gif_recording
