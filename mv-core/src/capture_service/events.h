#pragma once

// The service's reports to the application, one per capture.

#include <functional>
#include <memory>
#include <variant>

#include "mv-core/src/base/error.h"
#include "mv-core/src/capture_service/capture_mode.h"
#include "mv-core/src/capture_service/outcomes.h"

namespace mv_core::capture_service {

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

}  // namespace mv_core::capture_service
