#pragma once

#include <cstdint>
#include <optional>

#include "mv-core/src/geometry/geometry.h"

// Telling a double click from two clicks, on the recorder's hook thread.
namespace mv_core::steps {

enum class ClickButton : std::uint8_t { Left = 0, Right = 1, Middle = 2 };

// The button of a click message's code: 1 right, 2 middle, anything else left.
ClickButton click_button(std::uint64_t code);

enum class ClickKind : std::uint8_t { Click, DoubleClick };

// The recorded clicks of one recording. A click completes a double click
// when it follows the previous recorded click with the same button in
// under 0.45 s and at most 6 pixels away on each axis; every recorded click
// becomes the previous one, so three quick clicks are a click and two
// double clicks. Times are monotonic nanoseconds. Not thread-safe.
class ClickTracker {
public:
    ClickKind record(ClickButton button, Point point, std::int64_t time_ns);

private:
    struct Click {
        ClickButton button;
        Point point;
        std::int64_t time_ns;
    };
    std::optional<Click> previous_;
};

}  // namespace mv_core::steps
