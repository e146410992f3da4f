#pragma once

// Turning the overlay's choice into the captured area and its source.

#include <cstddef>
#include <optional>
#include <span>

#include "mv-core/src/base/result.h"
#include "mv-core/src/capture_service/capture_mode.h"
#include "mv-core/src/capture_service/records.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/overlay/outcome.h"

namespace mv_core::capture_service {

struct ChosenArea {
    Rect rect;                          // clipped to the virtual screen
    CaptureSource source;               // a window's facts are left for the caller to fill
    std::optional<std::size_t> window;  // the picked candidate's index
};

// The area of a choice, given the candidates' frames and the monitors'
// rectangles (position = monitor index), clipped to `screen`. None for a
// cancel; EmptySelection for a monitor or window beyond its list or an
// area wholly off the screen.
Result<std::optional<ChosenArea>> resolve_choice(const overlay::OverlayChoice& choice,
                                                 std::span<const Rect> candidates,
                                                 std::span<const Rect> monitors,
                                                 const Rect& screen);

// The action after the capture: a text capture without a key is read as text.
overlay::AfterCapture after_capture(const CaptureMode& mode, overlay::AfterCapture picked);

}  // namespace mv_core::capture_service
