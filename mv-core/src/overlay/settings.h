#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mv_core::overlay {

struct FixedSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const FixedSize&, const FixedSize&) = default;
};

// The overlay's options and translated texts; the capture executor adjusts a
// copy per capture mode.
struct OverlaySettings {
    std::string hint;          // the instruction line
    std::string hint_confirm;  // while a dragged region waits for Enter
    std::string color_copied;  // after C; "{hex}" becomes the colour
    std::string font = "Segoe UI";
    std::vector<FixedSize> fixed_sizes;
    std::string hint_fixed;  // in fixed-size mode; "{size}" becomes "W × H"
    bool show_magnifier = true;
    bool show_crosshair = false;
    bool detect_windows = true;
    bool confirm_region = false;
    bool fixed_mode = false;  // start with the first preset size
};

}  // namespace mv_core::overlay
