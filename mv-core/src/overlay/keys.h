#pragma once

#include <cstdint>

namespace mv_core::overlay {

// Ctrl and Shift as they were when a key went down.
struct KeyModifiers {
    bool ctrl = false;
    bool shift = false;
};

}  // namespace mv_core::overlay
