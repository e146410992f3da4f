/*
 * Turns a client-area hit into a caption hit where the point, converted from screen to client
 * coordinates, lies in a drag region of the page.
 */
#include "app/src/win/shell/drag_hit_test.h"

#include <windowsx.h>

namespace mirvane_lib::win::shell {

LRESULT page_hit_test(HWND hwnd, LPARAM screen_point, LRESULT system_answer,
                      const mirvane_lib::shell::DragRegions& regions, UINT dpi) {
    if (system_answer != HTCLIENT || regions.areas.empty()) return system_answer;
    POINT at{GET_X_LPARAM(screen_point), GET_Y_LPARAM(screen_point)};
    if (!ScreenToClient(hwnd, &at)) return system_answer;
    // An unknown dpi of 0 counts as 96, scale 1.0; 144 gives 1.5.
    const double scale = (dpi != 0 ? dpi : 96) / 96.0;
    return mirvane_lib::shell::in_drag_region(regions, at.x, at.y, scale) ? HTCAPTION
                                                                          : system_answer;
}

}  // namespace mirvane_lib::win::shell
