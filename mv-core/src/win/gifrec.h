#pragma once

// Recording an area of the screen as an animated GIF, on the calling thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mv-core/src/base/error.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/base/result.h"

namespace mv_core::win::gifrec {

struct GifOptions {
    std::string label;           // the recording bubble's text
    std::uint32_t fps = 0;       // used clamped to 5..30
    std::uint32_t max_secs = 0;  // 0 means 1; at most 300
    bool draw_cursor = false;
};

struct GifRecording {
    std::vector<std::uint8_t> gif;  // a complete GIF file
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frames_written = 0;
    std::uint32_t frames_skipped = 0;
    std::uint32_t duration_ms = 0;
};

// Returns whether the recording shall stop; polled throughout it.
using StopCheck = std::function<bool()>;

// Records `area` until `stop` says so, Esc is down or the time limit has
// passed; its status bubble stands on `bubble_monitor` at `dpi`.
Result<GifRecording> record_gif(const Rect& area, const Rect& bubble_monitor, std::uint32_t dpi,
                                const GifOptions& options, const StopCheck& stop);

}  // namespace mv_core::win::gifrec
