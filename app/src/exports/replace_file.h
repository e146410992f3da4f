#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/result.h"

namespace mirvane_lib::exports {

// Writes `bytes` as the file `target`, creating it or replacing the one
// there. The bytes go to a new file beside it first, which is renamed over
// the target only once it is complete and on the disk: a write that fails
// half-way leaves the old file as it was and no partial file behind.
mv_core::Status<mv_core::IoError> write_replacing(const std::filesystem::path& target,
                                                  std::span<const std::uint8_t> bytes);

}  // namespace mirvane_lib::exports
