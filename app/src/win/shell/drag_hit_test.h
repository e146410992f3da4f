#pragma once

#include <windows.h>

#include "app/src/shell/drag_regions.h"

namespace mirvane_lib::win::shell {

// The answer to WM_NCHITTEST of a frame that draws its page: HTCAPTION
// where the system's own answer is the client area and the page has a drag
// region, so that a press there moves the frame and a double click
// maximises it, as on a title bar; the system's answer anywhere else.
// `screen_point` is the message's lparam, `dpi` the frame's.
LRESULT page_hit_test(HWND hwnd, LPARAM screen_point, LRESULT system_answer,
                      const mirvane_lib::shell::DragRegions& regions, UINT dpi);

}  // namespace mirvane_lib::win::shell
