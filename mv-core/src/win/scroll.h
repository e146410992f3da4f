#pragma once

// Scrolling capture: scrolls the content under an area by itself with
// synthetic wheel input and keeps a settled grab after every step that
// moved it. Blocks the calling thread until Esc, the end of the content or a
// limit; a status bubble shows the frames taken. The cursor is parked in
// the area meanwhile and put back however the capture ends.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mv-core/src/base/result.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/image/image.h"

namespace mv_core::scroll {
class Stitcher;
}

namespace mv_core::win::scroll {

struct ScrollOptions {
    std::string label;              // shown in the bubble under the frame count
    std::uint64_t max_frames = 80;  // the first frame included
    bool horizontal = false;
};

// The frames in the order taken, at least one, each of the area's size; or
// the first grab error. `area` is in physical virtual-screen pixels; the
// bubble stands on `bubble_monitor` at `bubble_dpi`. `stitcher`, when
// given, compares the frames and is handed each one kept, so that the
// stitched image is ready when the capture ends.
Result<std::vector<image::Image>> run_scroll_capture(const Rect& area, const Rect& bubble_monitor,
                                                     std::uint32_t bubble_dpi,
                                                     const ScrollOptions& options,
                                                     mv_core::scroll::Stitcher* stitcher = nullptr);

// A grab of `area` once two grabs 70 ms apart agree, or after about 0.9 s.
// `bubble` (may be null) is repainted while waiting.
Result<image::Image> grab_when_settled(const Rect& area, HWND bubble);

}  // namespace mv_core::win::scroll
