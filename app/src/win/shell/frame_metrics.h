#pragma once

#include <windows.h>

#include "app/src/shell/placement.h"

namespace mirvane_lib::win::shell {

// The effective DPI of a monitor or a window; 96 where the system gives none.
UINT dpi_of_monitor(HMONITOR monitor);
UINT dpi_of(HWND hwnd);

// The border around a client area of that style at that DPI; none when the
// system cannot say.
mirvane_lib::shell::FrameInsets insets_for(DWORD style, DWORD ex_style, UINT dpi);
// The same for a window's present style.
mirvane_lib::shell::FrameInsets insets_of(HWND hwnd, UINT dpi);

}  // namespace mirvane_lib::win::shell
