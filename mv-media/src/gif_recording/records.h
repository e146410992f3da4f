#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "mv-core/src/capture_service/gif_recorder.h"

namespace mv_media::gif_recording {

// What a recording is started with and gives: the service's records.
using mv_core::capture_service::GifOptions;
using mv_core::capture_service::GifRecording;

using Clock = std::chrono::steady_clock;

// One grabbed frame on its way to the encoder thread.
struct GifFrame {
    std::vector<std::uint8_t> pixels;  // width × height BGRx
    Clock::time_point taken_at;
};

}  // namespace mv_media::gif_recording
