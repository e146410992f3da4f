#pragma once

// Replacing a file's contents so that a failure at any point leaves the old
// file as it was: the bytes go to a new file beside it, which is flushed and
// then renamed over the old one in one step.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/files/output_file.h"

namespace mv_core::files {

// The steps after the new file exists; tests replace them to fail half-way.
struct ReplaceSteps {
    std::function<mv_core::Status<mv_core::IoError>(mv_core::files::OutputFile&,
                                                    std::span<const std::uint8_t>)>
        write;
    std::function<mv_core::Status<mv_core::IoError>(const std::filesystem::path&)> flush;
    std::function<mv_core::Status<mv_core::IoError>(const std::filesystem::path& from,
                                                    const std::filesystem::path& to)>
        replace;
};
ReplaceSteps system_replace_steps();

// Writes `bytes` to `target`, creating it or replacing what it held. The new
// file is named after the target with ".partial-N" behind it; on any failure
// it is deleted again and the system's error is answered.
mv_core::Status<mv_core::IoError> write_replacing(
    const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
    const ReplaceSteps& steps = system_replace_steps());

}  // namespace mv_core::files
