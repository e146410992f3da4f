#pragma once

// A finished GIF recording as the application keeps it: always saved into
// the output folder, put on the clipboard as a file once saved (whatever
// the clipboard setting says), kept among the five recent GIFs and shown
// in the preview card on the monitor it was recorded on.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/src/capture/capture_record.h"
#include "app/src/capture/save_capture.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/base/local_time.h"
#include "mv-core/src/capture_service/outcomes.h"
#include "mv-core/src/config/config.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::postprocess {

// What the branch that keeps a finished recording reaches outside the state.
struct GifBranchSystem {
    std::function<mv_core::LocalTime()> local_now;
    // Puts the saved file on the clipboard as a file list of one path.
    std::function<mv_core::Status<>(const std::filesystem::path& path)> put_file;
    std::function<void(std::string query, std::optional<std::uint64_t> monitor)> show_preview;
    capture::SaveFileSteps file_steps = capture::system_file_steps();
    // Where GIF ids come from; the process-wide counter unless a test
    // brings its own.
    std::atomic<std::uint64_t>* ids = nullptr;
};

// The process-wide GIF ids: 1, 2, 3 … in the order recordings reach it.
std::atomic<std::uint64_t>& gif_ids();

// Writes the recording into `folder` (made when missing) under a fresh
// name from the output settings' template with the mode word "gif", and
// flushes it to disk. A write or flush that fails deletes the file it had
// begun, so no truncated GIF is left looking like a recording. None when
// nothing was saved.
std::optional<std::filesystem::path> save_gif_in(
    const std::filesystem::path& folder, const mv_core::config::Output& output,
    const mv_core::capture_service::GifOutcome& recording, const mv_core::LocalTime& time,
    const capture::SaveFileSteps& steps);

// "gif.skipped:<n>" when more than a tenth of the frames were dropped.
std::optional<std::string> skipped_notice(std::uint32_t frames, std::uint32_t skipped);

// The whole branch for one recording; answers the record it kept.
std::shared_ptr<capture::GifRecord> keep_recording(state::AppState& state,
                                                   mv_core::capture_service::GifOutcome recording,
                                                   const GifBranchSystem& system);

}  // namespace mirvane_lib::postprocess
