#pragma once

// What the step recorder is started with and what it hands its callback:
// the options of a recording, each grabbed step and the recorder's events.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/image/image.h"
#include "mv-core/src/steps/step_action.h"
#include "mv-core/src/window/info.h"

namespace mv_core::steps {

struct RecorderOptions {
    std::string bubble;                 // under the step count
    std::optional<std::string> hotkey;  // the steps hot key's text: never a step
    std::uint32_t limit = 100;          // delivered steps that end the recording
};

// One grabbed step.
struct StepCapture {
    image::Image image;         // the whole monitor, without the cursor
    window::WindowInfo window;  // empty when there is no window or it is gone
    StepAction action;
    Rect monitor;                // the grabbed monitor, virtual-screen pixels
    std::optional<Point> point;  // a click, in image pixels
    std::uint32_t index = 0;     // steps delivered before this one
    std::uint32_t dpi = 96;
};

struct RecorderEvent {
    struct Step {
        StepCapture capture;
    };
    // The click of the step at `index` was a double click; always the last step delivered.
    struct DoubleClick {
        std::uint32_t index = 0;
    };
    // The last event of a recorder; `limit` when the step limit ended it.
    struct Stopped {
        bool limit = false;
    };
    std::variant<Step, DoubleClick, Stopped> value;
};

}  // namespace mv_core::steps
