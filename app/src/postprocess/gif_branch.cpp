/*
 * Takes a finished recording through saving, clipboard, record and preview, in that order.
 * keep_recording calls save_gif_in first, and the path or its absence decides whether the
 * clipboard is tried and which notice the record carries. A failed save or copy does not end the
 * run: the record is still kept with the GIF bytes in memory, and the card is still requested. Ids
 * come from one shared atomic counter unless the caller supplies another.
 */
#include "app/src/postprocess/gif_branch.h"

#include <system_error>
#include <utility>
#include <vector>

#include "app/src/capture/naming_facts.h"
#include "app/src/capture/view_values.h"
#include "app/src/gif/recent_gifs.h"
#include "app/src/postprocess/preview_queries.h"
#include "app/src/state/app_state.h"
#include "app/src/state/error_key.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/naming/naming.h"
#include "mv-core/src/naming/unique_file.h"

namespace mirvane_lib::postprocess {

namespace {

constexpr char kGifLogTarget[] = "mirvane_lib::gif";

}  // namespace

std::atomic<std::uint64_t>& gif_ids() {
    // Initialised on first use, which the language makes thread-safe; fetch_add hands out the
    // value before the increment, so the first id is 1.
    static std::atomic<std::uint64_t> ids{1};
    return ids;
}

std::optional<std::filesystem::path> save_gif_in(
    const std::filesystem::path& folder, const mv_core::config::Output& output,
    const mv_core::capture_service::GifOutcome& recording, const mv_core::LocalTime& time,
    const capture::SaveFileSteps& steps) {
    mv_core::naming::NamingContext context;
    context.mode = "gif";
    context.width = recording.width;
    context.height = recording.height;
    context.time = time;
    const std::string stem = mv_core::naming::render_pattern(output.file_pattern, context);

    // With an error code instead of exceptions, a folder that exists already counts as success,
    // and a failure ends in an empty result.
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) return std::nullopt;
    auto created = mv_core::naming::create_unique_file(
        capture::path_display_text(folder), stem, "gif", capture::naming_policy(output.conflict),
        time.millisecond);
    if (!created) return std::nullopt;

    const std::filesystem::path path = mv_core::files::path_from_utf8(created->path);
    auto written = steps.write(created->file, recording.gif);
    // Flushed only after a complete write, and before the file is closed; either failure leads to
    // the removal below.
    if (written) written = steps.flush(path);
    (void)created->file.close();
    // The file is closed by now on both outcomes, which matters because Windows can refuse to
    // delete an open file.
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return std::nullopt;
    }
    return path;
}

std::optional<std::string> skipped_notice(std::uint32_t frames, std::uint32_t skipped) {
    // The division drops the remainder: with 95 frames written the limit is 9, so 9 skipped frames
    // stay silent and 10 give "gif.skipped:10". Below 10 frames the limit is 0 and a single
    // skipped frame is reported.
    if (skipped <= frames / 10) return std::nullopt;
    return "gif.skipped:" + std::to_string(skipped);
}

std::shared_ptr<capture::GifRecord> keep_recording(state::AppState& state,
                                                   mv_core::capture_service::GifOutcome recording,
                                                   const GifBranchSystem& system) {
    const mv_core::config::Config settings = state.config_snapshot();
    const mv_core::LocalTime time = system.local_now();
    const auto saved =
        save_gif_in(state.output_folder(), settings.output, recording, time, system.file_steps);

    auto record = std::make_shared<capture::GifRecord>();
    // The clipboard is tried only with a saved file. If it refuses, the file stays on disk and its
    // path still goes into the record; the skipped-frames notice appears only when both steps
    // succeed.
    if (!saved) {
        record->notice = "error.save";
    } else if (auto put = system.put_file(*saved); !put) {
        record->notice = state::error_key(std::move(put).error());
    } else {
        record->copied = true;
        record->notice = skipped_notice(recording.frames_written, recording.frames_skipped);
    }
    std::atomic<std::uint64_t>& ids = system.ids ? *system.ids : gif_ids();
    record->id = ids.fetch_add(1);

    const std::string shown =
        saved ? "Some(\"" + capture::path_display_text(*saved) + "\")" : std::string("None");
    // Logged before the bytes are moved into the record, because the size is read from them.
    mv_core::log::log_info(
        kGifLogTarget, mv_core::log::format_text("gif saved: {} ({} bytes, {} frames)", shown,
                                                 recording.gif.size(), recording.frames_written));

    record->gif_bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(recording.gif));
    record->width = recording.width;
    record->height = recording.height;
    record->frames = recording.frames_written;
    record->duration_ms = recording.duration_ms;
    record->set_saved_path(saved);
    // The record is complete and kept before the card is requested, since the query is built from
    // the id alone.
    gif::keep_gif(state, record);

    system.show_preview(gif_query(record->id), recording.monitor);
    return record;
}

}  // namespace mirvane_lib::postprocess
