#pragma once

// The records passed between the application, the capture service thread
// and the captures it runs. All of them own their contents; requests and
// events are moved between threads, never shared. Only the stop flag inside
// ServiceSettings is shared.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "mv-core/src/service/capture_mode.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/hotkey/action.h"
#include "mv-core/src/hotkey/binding.h"
#include "mv-core/src/hotkey/status.h"
#include "mv-core/src/image/image.h"
#include "mv-core/src/overlay/outcome.h"
#include "mv-core/src/overlay/settings.h"
#include "mv-core/src/window/info.h"

namespace mv_core::service {

using Clock = std::chrono::steady_clock;

struct HotkeyReport {
    HotkeyAction action = HotkeyAction::Region;
    HotkeyStatus status = HotkeyStatus::disabled();

    friend bool operator==(const HotkeyReport&, const HotkeyReport&) = default;
};

// A message to the capture service.
struct ServiceRequest {
    struct Capture {
        std::uint32_t delay_secs = 0;  // countdown before the capture; 0 = none
        Clock::time_point requested_at;  // where the capture's timings start
        CaptureMode mode;
    };
    struct RegisterHotkeys {
        std::vector<HotkeyBinding> bindings;
        std::promise<Result<std::vector<HotkeyReport>>> reply;  // answered once
    };
    struct Shutdown {};

    std::variant<Capture, RegisterHotkeys, Shutdown> value;
};

// What the captured area shows.
struct CaptureSource {
    enum class Kind : std::uint8_t { Region, Window, Monitor, AllMonitors };

    Kind kind = Kind::Region;
    WindowInfo window;          // Window only
    std::uint64_t monitor = 0;  // Monitor only

    static CaptureSource region() { return {}; }
    static CaptureSource of_window(WindowInfo info) {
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

// The milliseconds from `from` to `to` as a float; 0 when `to` is earlier.
float ms_between(Clock::time_point from, Clock::time_point to);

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

// What the service reports through its callback; moved into it.
struct ServiceEvent {
    struct Failed {
        CaptureMode mode;
        Error error;
    };
    struct StepsHotkey {};
    struct Captured {
        std::unique_ptr<CaptureOutcome> outcome;
    };
    struct GifRecorded {
        std::unique_ptr<GifOutcome> outcome;
    };
    struct Cancelled {
        CaptureMode mode;
    };

    std::variant<Failed, StepsHotkey, Captured, GifRecorded, Cancelled> value;
};

// The application's event callback. Called on the service thread, once per
// event; it must return promptly.
using EventCallback = std::function<void(ServiceEvent)>;

// The options and translated texts of the captures, shared between the
// application and the service under a mutex; each capture works on a copy.
// The default (used when the shared record cannot be read) has empty
// texts, every option off and a fresh stop flag.
struct ServiceSettings {
    overlay::OverlaySettings overlay = quiet_overlay();
    std::string countdown_label;
    std::string scroll_label;
    std::string scroll_hint;
    std::string ocr_hint;
    std::string gif_hint;
    std::string gif_label;
    // Shared with the application, which sets it to end a GIF recording.
    std::shared_ptr<std::atomic<bool>> gif_stop = std::make_shared<std::atomic<bool>>(false);
    std::optional<Rect> last_region;
    std::uint32_t gif_fps = 0;
    std::uint32_t gif_max_secs = 0;
    bool include_cursor = false;

private:
    static overlay::OverlaySettings quiet_overlay() {
        overlay::OverlaySettings settings;
        settings.font.clear();
        settings.show_magnifier = false;
        settings.detect_windows = false;
        return settings;
    }
};

// The record both sides hold: the settings and the mutex guarding them.
struct SharedSettings {
    explicit SharedSettings(ServiceSettings initial) : value(std::move(initial)) {}

    std::mutex mutex;
    ServiceSettings value;
};

}  // namespace mv_core::service
