#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace mv_core::gifrec {

// What a recording is started with.
struct GifOptions {
    std::string label;           // the recording bubble's text
    std::uint32_t fps = 0;       // used clamped to 5..30
    std::uint32_t max_secs = 0;  // 0 means 1; at most 300
    bool draw_cursor = false;
};

// A finished recording.
struct GifRecording {
    std::vector<std::uint8_t> gif;  // a complete GIF file
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frames_written = 0;  // image frames in the file
    std::uint32_t frames_skipped = 0;  // grabs dropped because the encoder was behind
    std::uint32_t duration_ms = 0;
};

using Clock = std::chrono::steady_clock;

// One grabbed frame on its way to the encoder thread.
struct GifFrame {
    std::vector<std::uint8_t> pixels;  // width × height BGRx
    Clock::time_point taken_at;
};

}  // namespace mv_core::gifrec
