#pragma once

// How the service starts a GIF recording. The recorder lives in the media
// library, above the core; the application hands it to the service at start.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/geometry/geometry.h"

namespace mv_core::capture_service {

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

// Returns whether the recording shall stop; polled once per pass.
using GifStopCheck = std::function<bool()>;

// Records `area` on the calling thread until `stop` says so, Esc is down or
// the time limit has passed; its status bubble stands on `bubble_monitor`
// at `dpi` and is kept out of the frames.
using GifRecorder = std::function<Result<GifRecording>(const Rect& area, const Rect& bubble_monitor,
                                                       std::uint32_t dpi, const GifOptions& options,
                                                       const GifStopCheck& stop)>;

}  // namespace mv_core::capture_service
