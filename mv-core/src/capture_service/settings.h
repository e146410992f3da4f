#pragma once

// The options and texts every capture runs with, and the record that the
// application and the service share.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/overlay/settings.h"

namespace mv_core::capture_service {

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
class SharedSettings {
public:
    explicit SharedSettings(ServiceSettings initial) : value_(std::move(initial)) {}

    // A copy for one capture; the record may be replaced meanwhile.
    ServiceSettings snapshot() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    // New settings from the application, whole.
    void replace(ServiceSettings settings) {
        std::lock_guard lock(mutex_);
        value_ = std::move(settings);
    }
    // The region of a finished region capture, for the next "last region".
    void set_last_region(Rect region) {
        std::lock_guard lock(mutex_);
        value_.last_region = region;
    }
    // Ends a running GIF recording.
    void request_gif_stop() {
        std::shared_ptr<std::atomic<bool>> flag;
        {
            std::lock_guard lock(mutex_);
            flag = value_.gif_stop;
        }
        if (flag) flag->store(true);
    }

private:
    mutable std::mutex mutex_;
    ServiceSettings value_;
};

}  // namespace mv_core::capture_service
