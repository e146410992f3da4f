#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "mv-core/src/geometry/geometry.h"

namespace mv_core::overlay {

// What the user picked on the overlay.
struct OverlayChoice {
    enum class Kind : std::uint8_t { Region, Window, Monitor, AllMonitors, Cancelled };

    Kind kind = Kind::Cancelled;
    Rect region;                // Region: inside the virtual screen, at least 1 × 1
    std::size_t window = 0;     // Window: index into the candidates
    std::uint64_t monitor = 0;  // Monitor: the monitor's index (0 without monitors)

    static OverlayChoice of_region(const Rect& rect) { return {Kind::Region, rect, 0, 0}; }
    static OverlayChoice of_window(std::size_t index) { return {Kind::Window, {}, index, 0}; }
    static OverlayChoice of_monitor(std::uint64_t index) { return {Kind::Monitor, {}, 0, index}; }
    static OverlayChoice all_monitors() { return {Kind::AllMonitors, {}, 0, 0}; }
    static OverlayChoice cancelled() { return {Kind::Cancelled, {}, 0, 0}; }

    friend bool operator==(const OverlayChoice&, const OverlayChoice&) = default;
};

// Region(Rect { x: 1, y: 2, w: 3, h: 4 }), Window(2), Monitor(0), AllMonitors, Cancelled
std::string debug_text(const OverlayChoice& choice);

// What happens to the capture afterwards, picked by key on the overlay.
enum class AfterCapture : std::uint8_t { None = 0, Pin = 1, Edit = 2, Text = 3 };

struct OverlayOutcome {
    OverlayChoice choice;
    std::chrono::steady_clock::time_point shown_at;  // the start of the user's selection
    float show_ms = 0;                               // from the call until the overlay was shown
    float select_ms = 0;                             // from shown_at until the choice
    AfterCapture action = AfterCapture::None;
};

}  // namespace mv_core::overlay
