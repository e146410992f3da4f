#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-media/src/gif_recording/records.h"

namespace mv_media::gif_recording {

using mv_core::Error;
using mv_core::Rect;
using mv_core::Result;

// Everything the recording loop needs of the outside world, so that the
// loop itself runs the same over the real screen and over a test's clock.
// Called on the recording thread only.
class RecordingWorld {
public:
    virtual ~RecordingWorld() = default;

    virtual Clock::time_point now() = 0;
    virtual void sleep_for(std::chrono::microseconds duration) = 0;
    virtual bool escape_down() = 0;
    virtual bool stop_requested() = 0;
    // The recorded area's pixels, width × height BGRx, rows top to bottom.
    virtual Result<std::vector<std::uint8_t>> grab() = 0;

    // The status bubble with the whole seconds recorded so far; a world that
    // could not make one ignores the calls.
    virtual void show_bubble(std::uint32_t seconds) = 0;
    virtual void update_bubble(std::uint32_t seconds) = 0;
    virtual void pump_bubble() = 0;  // its waiting paint messages, nothing else
    virtual void hide_bubble() = 0;

    // What the encoder thread calls first, to name itself.
    virtual std::function<void()> encoder_thread_namer() { return {}; }
};

constexpr std::uint64_t kMaxGifPixels = 2'304'000;  // 1920 × 1200

// Records `size` (the area's width and height) until the world asks to
// stop, Esc goes down or the time limit passes: grabs at the asked rate,
// hands each frame to an encoder thread over a queue of six, dropping frames
// while it is full, and returns the finished GIF. The encoder thread has
// ended by the return, also when the recording failed.
Result<GifRecording> record_loop(const Rect& area, const GifOptions& options,
                                 RecordingWorld& world);

// 5..30 frames a second, as microseconds between frames.
std::chrono::microseconds frame_interval(std::uint32_t fps);

}  // namespace mv_media::gif_recording
