#pragma once

// The messages to the capture service, and its hot-key reports.

#include <chrono>
#include <cstdint>
#include <future>
#include <variant>
#include <vector>

#include "mv-core/src/base/result.h"
#include "mv-core/src/capture_service/capture_mode.h"
#include "mv-core/src/hotkey/action.h"
#include "mv-core/src/hotkey/binding.h"
#include "mv-core/src/hotkey/status.h"

namespace mv_core::capture_service {

using Clock = std::chrono::steady_clock;

struct HotkeyReport {
    hotkey::HotkeyAction action = hotkey::HotkeyAction::Region;
    hotkey::HotkeyStatus status = hotkey::HotkeyStatus::disabled();

    friend bool operator==(const HotkeyReport&, const HotkeyReport&) = default;
};

// A message to the capture service.
struct ServiceRequest {
    struct Capture {
        std::uint32_t delay_secs = 0;    // countdown before the capture; 0 = none
        Clock::time_point requested_at;  // where the capture's timings start
        CaptureMode mode;
    };
    struct RegisterHotkeys {
        std::vector<hotkey::HotkeyBinding> bindings;
        std::promise<Result<std::vector<HotkeyReport>>> reply;  // answered once
    };
    struct Shutdown {};

    std::variant<Capture, RegisterHotkeys, Shutdown> value;
};

}  // namespace mv_core::capture_service
