#pragma once

#include <windows.h>

#include "app/src/shell/identity.h"
#include "mv-core/src/win/handle.h"

namespace mirvane_lib::win::shell {

using mv_core::win::UniqueIcon;

// The image as an icon; null when it is empty or malformed.
UniqueIcon make_icon(const mirvane_lib::shell::IconImage& image);

}  // namespace mirvane_lib::win::shell
