#pragma once

// What a finished capture or GIF recording hands over: the pixels or the
// file, where they came from and how long each stage took.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mv-core/src/base/elapsed.h"
#include "mv-core/src/capture_service/capture_mode.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/image/image.h"
#include "mv-core/src/overlay/outcome.h"
#include "mv-core/src/window/info.h"

namespace mv_core::capture_service {

// What the captured area shows.
struct CaptureSource {
    enum class Kind : std::uint8_t { Region, Window, Monitor, AllMonitors };

    Kind kind = Kind::Region;
    window::WindowInfo window;  // Window only
    std::uint64_t monitor = 0;  // Monitor only

    static CaptureSource region() { return {}; }
    static CaptureSource of_window(window::WindowInfo info) {
        return {Kind::Window, std::move(info), 0};
    }
    static CaptureSource of_monitor(std::uint64_t index) { return {Kind::Monitor, {}, index}; }
    static CaptureSource all_monitors() { return {Kind::AllMonitors, {}, 0}; }

    friend bool operator==(const CaptureSource&, const CaptureSource&) = default;
};

// Durations of one capture in milliseconds (see ms_between).
struct CapturePerf {
    float grab_ms = 0;
    float overlay_ms = 0;
    float to_overlay_ms = 0;
    float select_ms = 0;
    float crop_ms = 0;
    float total_ms = 0;

    friend bool operator==(const CapturePerf&, const CapturePerf&) = default;
};

// One finished capture.
struct CaptureOutcome {
    std::optional<std::uint64_t> monitor;  // the monitor holding the centre of `rect`
    CaptureMode mode;
    image::Image image;
    std::optional<std::string> notice;  // only scrolling captures set one
    CaptureSource source;
    Rect rect;  // physical virtual-screen pixels
    CapturePerf perf;
    overlay::AfterCapture after = overlay::AfterCapture::None;
};

// One finished GIF recording.
struct GifOutcome {
    std::optional<std::uint64_t> monitor;
    std::vector<std::uint8_t> gif;
    Rect rect;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frames_written = 0;
    std::uint32_t frames_skipped = 0;
    std::uint32_t duration_ms = 0;
};

}  // namespace mv_core::capture_service
