#pragma once

// The error of the Win32 call that has just failed, as the shell's calls
// report it.
#include "mv-core/src/base/error.h"
#include "mv-core/src/base/io_error.h"

namespace mirvane_lib::win::shell {

inline mv_core::Error last_error() { return mv_core::Error::io(mv_core::IoError::last_os_error()); }

}  // namespace mirvane_lib::win::shell
