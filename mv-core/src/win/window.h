#pragma once

// Facts about top-level windows: the foreground window and its visible
// frame, a window's title, class and executable, and the windows of other
// programs offered for snapping. Runs on the calling thread, keeps no state
// and reports no errors: missing facts are absent or empty. Coordinates are
// physical pixels (callers are per-monitor DPI aware, v2).

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/window/info.h"

namespace mv_core::win::window {

using mv_core::window::WindowInfo;

// A window offered for snapping: its visible frame clipped to the bounds
// of the enumeration.
struct WindowCandidate {
    Rect rect;
    HWND hwnd = nullptr;
};

// The EnumWindows parameter of window_filter.
struct WindowFilterContext {
    std::vector<WindowCandidate> candidates;  // in z-order, front-most first
    Rect bounds;                              // the area of interest
    std::uint32_t own_pid = 0;                // this program; never a candidate
};

// The visible frame: DWM's extended frame bounds (without the invisible
// resize borders), else the window rectangle; none when empty.
std::optional<Rect> frame_rect(HWND hwnd);

// The root of the foreground window with its unclipped frame; none for no
// window, the desktop, or an empty frame.
std::optional<std::pair<HWND, Rect>> foreground_window();

WindowInfo window_info(HWND hwnd);

// EnumWindows callback; `context` is a WindowFilterContext*. Appends the
// window when it is a candidate and always continues.
BOOL CALLBACK window_filter(HWND hwnd, LPARAM context) noexcept;

// The candidates of other processes within `bounds`, front-most first.
std::vector<WindowCandidate> snapping_candidates(const Rect& bounds);

}  // namespace mv_core::win::window
