#pragma once

#include <filesystem>

#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/result.h"

namespace mirvane_lib::history {

// Copies `from` byte for byte to `to`, replacing a file there: the bytes go
// into a new temporary file beside `to`, which is then renamed over it, so
// that a failed copy never leaves a half-written target. The temporary
// file is removed on failure.
mv_core::Status<mv_core::IoError> copy_through_temporary(const std::filesystem::path& from,
                                                         const std::filesystem::path& to);

// Whether `path` is `folder` or lies below it, comparing the normalised
// absolute forms component by component, ASCII letters in any case.
bool lies_within(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace mirvane_lib::history
