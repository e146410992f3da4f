#pragma once

#include <windows.h>

#include "app/src/shell/page_cursor.h"

namespace mirvane_lib::win::shell {

// The shared system cursor a frame shows for its page's cursor; null for
// `None`, which hides the pointer.
HCURSOR system_cursor(mirvane_lib::shell::SystemCursor cursor);

}  // namespace mirvane_lib::win::shell
