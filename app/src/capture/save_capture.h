#pragma once

// Saving a kept capture's PNG into the output folder under a fresh name.
// Runs on the caller's thread (the after-capture thread or a command task);
// two saves of one capture at once write two files, and the later one ends
// up as the record's saved path.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "app/src/capture/capture_record.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/config/config.h"
#include "mv-core/src/files/output_file.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::capture {

// The file steps of a save after the file exists; tests replace them to fail
// in the middle of a save.
struct SaveFileSteps {
    std::function<mv_core::Status<mv_core::IoError>(mv_core::files::OutputFile&,
                                                    std::span<const std::uint8_t>)>
        write;
    std::function<mv_core::Status<mv_core::IoError>(const std::filesystem::path&)> flush;
};
SaveFileSteps system_file_steps();

// Creates a new file in `folder` (made when missing) named from the output
// settings' template and conflict policy, writes the PNG as it is and flushes
// it to disk before it answers the path, which becomes the record's saved
// path. A failed write or flush deletes the file again and answers a Save
// error "<path>: <system text>"; the record is then unchanged.
mv_core::Result<std::filesystem::path> save_capture_in(
    const std::filesystem::path& folder, const mv_core::config::Output& output,
    CaptureRecord& record, const SaveFileSteps& steps = system_file_steps());

// The same into the application's output folder.
mv_core::Result<std::filesystem::path> save_capture(state::AppState& state,
                                                    const mv_core::config::Config& config,
                                                    CaptureRecord& record);

}  // namespace mirvane_lib::capture
