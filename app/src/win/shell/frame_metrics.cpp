/*
 * Asks Windows for the DPI and border sizes a frame's layout needs, falling back to 96 DPI or to
 * no border when a call fails.
 */
#include "app/src/win/shell/frame_metrics.h"

#include <windows.h>

#include <shellscalingapi.h>

namespace mirvane_lib::win::shell {

UINT dpi_of_monitor(HMONITOR monitor) {
    UINT x = 96, y = 96;
    if (monitor && SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x != 0) {
        return x;
    }
    return 96;
}

UINT dpi_of(HWND hwnd) {
    const UINT dpi = GetDpiForWindow(hwnd);
    return dpi != 0 ? dpi : 96;
}

mirvane_lib::shell::FrameInsets insets_for(DWORD style, DWORD ex_style, UINT dpi) {
    RECT rect{0, 0, 0, 0};
    if (!AdjustWindowRectExForDpi(&rect, style, FALSE, ex_style, dpi)) return {};
    // The empty rectangle grows outwards, so its left and top come back negative: -8, -31, 8, 8
    // becomes insets of 8, 31, 8 and 8.
    return {-rect.left, -rect.top, rect.right, rect.bottom};
}

mirvane_lib::shell::FrameInsets insets_of(HWND hwnd, UINT dpi) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    return insets_for(style, ex_style, dpi);
}

}  // namespace mirvane_lib::win::shell
