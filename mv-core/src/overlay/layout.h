#pragma once

// Where the parts of the region-selection overlay go: size label, magnifier,
// crosshair and hint box, all in virtual-screen coordinates.

#include <cstdint>
#include <optional>

#include "mv-core/src/geometry/geometry.h"

namespace mv_core::overlay {

struct BoxSize {
    std::int32_t w = 0;
    std::int32_t h = 0;

    friend bool operator==(const BoxSize&, const BoxSize&) = default;
};

struct MagnifierLayout {
    Rect box;                // the whole magnifier
    Rect zoom;               // the magnified square, centred over the strip
    Rect info;               // the text strip below it, as wide as the box
    std::int32_t cell = 0;   // side of one magnified pixel
    std::int32_t cells = 0;  // source pixels per side, always odd

    friend bool operator==(const MagnifierLayout&, const MagnifierLayout&) = default;
};

struct Crosshair {
    Rect horizontal;
    Rect vertical;

    friend bool operator==(const Crosshair&, const Crosshair&) = default;
};

// An absent part is not shown.
struct OverlayLayout {
    std::optional<Rect> selection;
    std::optional<Rect> label;
    std::optional<MagnifierLayout> magnifier;
    std::optional<Crosshair> crosshair;
    std::optional<Rect> hint;

    friend bool operator==(const OverlayLayout&, const OverlayLayout&) = default;
};

struct OverlayLayoutInput {
    Rect monitor;  // the monitor under the cursor
    std::uint32_t dpi = 96;
    Point cursor;
    std::optional<Rect> selection;
    std::optional<BoxSize> label;  // measured size label, with padding
    bool magnifier = false;
    std::int32_t zoom = 8;
    std::int32_t readout_width = 0;  // what the magnifier's text strip needs, with padding
    bool crosshair = false;
    std::optional<BoxSize> hint;  // measured hint box, with padding
};

OverlayLayout place_overlay_boxes(const OverlayLayoutInput& input);

// The box is as wide as the zoom square, or as `readout_width` when the
// strip's texts need more.
MagnifierLayout place_magnifier(Point cursor, const Rect& monitor, std::uint32_t dpi,
                                std::int32_t zoom, std::int32_t readout_width = 0);

}  // namespace mv_core::overlay
