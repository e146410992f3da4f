#pragma once

// The capture service of a test under Wine with real X input: started with
// the GIF recorder, its events collected from its thread, and its overlay
// found on the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "mv-core/src/hotkey/binding.h"
#include "mv-core/src/win/capture_service/service.h"
#include "mv-core/src/win/overlay/window.h"
#include "mv-media/src/win/gif_recording.h"
#include "test-support/src/win/input_helper.h"

namespace mv_core::win::capture_service {

using namespace mv_core::capture_service;  // the records and rules of a capture
using namespace std::chrono_literals;

inline const hotkey::HotkeyTexts kDefaultTexts = {
    "PrintScreen",
    "Alt+PrintScreen",
    "Ctrl+PrintScreen",
    "Ctrl+Shift+PrintScreen",
    "Shift+PrintScreen",
    "Ctrl+Alt+PrintScreen",
    "Shift+Win+T",
    "Alt+Shift+PrintScreen",
    "Ctrl+Alt+Shift+PrintScreen",
};

// Collects the service's events from its thread.
class EventLog {
public:
    EventCallback callback() {
        return [this](ServiceEvent event) {
            {
                std::lock_guard lock(mutex_);
                events_.push_back(std::move(event));
            }
            changed_.notify_all();
        };
    }
    // The oldest event not yet taken; none after `timeout`.
    std::optional<ServiceEvent> next(std::chrono::milliseconds timeout = 15s) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [&] { return !events_.empty(); })) return {};
        ServiceEvent event = std::move(events_.front());
        events_.erase(events_.begin());
        return event;
    }
    std::size_t waiting() {
        std::lock_guard lock(mutex_);
        return events_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ServiceEvent> events_;
};

inline HWND visible_overlay() {
    const HWND hwnd = FindWindowW(overlay::kClassName, nullptr);
    return hwnd && IsWindowVisible(hwnd) ? hwnd : nullptr;
}

inline bool wait_for_overlay() {
    for (int i = 0; i < 1000; ++i) {
        if (visible_overlay()) {
            Sleep(300);  // let it take the foreground
            return true;
        }
        Sleep(10);
    }
    return false;
}

inline std::uint32_t rgb_at(const image::Image& image, std::uint32_t x, std::uint32_t y) {
    const auto p = image.pixels().subspan((std::size_t{y} * image.width() + x) * 4, 4);
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// Every event that arrives until none has come for `quiet`.
inline std::vector<ServiceEvent> events_until_quiet(EventLog& log,
                                                    std::chrono::milliseconds quiet) {
    std::vector<ServiceEvent> events;
    while (std::optional<ServiceEvent> event = log.next(quiet)) events.push_back(std::move(*event));
    return events;
}

// The event as a `Kind`; null, with the kind that came said as a failure, when it is another.
template <class Kind>
const Kind* event_as(const ServiceEvent& event) {
    const Kind* kind = std::get_if<Kind>(&event.value);
    if (!kind) ADD_FAILURE() << "event " << event.value.index();
    return kind;
}

class CaptureServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServiceSettings settings;
        settings.overlay.hint = "Drag to capture";
        auto started =
            start(std::move(settings), mv_media::win::gif_recording::record_gif, log_.callback());
        ASSERT_TRUE(started) << started.error().display();
        service_.emplace(std::move(*started));
    }
    void TearDown() override {
        if (service_) service_->stop();
    }

    std::vector<HotkeyReport> register_defaults() {
        return service_->register_hotkeys(hotkey::hotkey_bindings(kDefaultTexts));
    }
    void request(CaptureMode mode, std::uint32_t delay_secs = 0) {
        service_->send({ServiceRequest::Capture{delay_secs, Clock::now(), mode}});
    }
    // Asks for `mode` and drags across its overlay from (x0, y0) to (x1, y1).
    void request_and_drag(CaptureMode mode, int x0, int y0, int x1, int y1) {
        request(mode);
        ASSERT_TRUE(wait_for_overlay());
        test_support::win::drag(x0, y0, x1, y1);
    }
    // The next event as a `Kind`; null, with a failure said, when none came
    // within `timeout` or another kind did. It holds until the next call.
    template <class Kind>
    const Kind* next_event(std::chrono::milliseconds timeout = 15s) {
        event_ = log_.next(timeout);
        if (event_) return event_as<Kind>(*event_);
        ADD_FAILURE() << "no event within " << timeout.count() << " ms";
        return nullptr;
    }

    // After an Escape: one event alone, the cancel of `mode`, and no overlay left.
    void expect_only_a_cancel(CaptureMode mode) {
        const std::vector<ServiceEvent> events = events_until_quiet(log_, 2s);
        ASSERT_EQ(events.size(), 1u);
        const auto* cancelled = event_as<ServiceEvent::Cancelled>(events.front());
        ASSERT_TRUE(cancelled);
        EXPECT_EQ(cancelled->mode, mode);
        EXPECT_FALSE(visible_overlay());
    }

    EventLog log_;
    std::optional<ServiceHandle> service_;
    std::optional<ServiceEvent> event_;  // the one next_event gave
};

}  // namespace mv_core::win::capture_service
