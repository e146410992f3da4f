/*
 * Maps a finished capture record onto the row the history store takes, or onto nothing when the
 * privacy options exclude the application.
 */
#include "app/src/postprocess/history_row.h"

#include <chrono>

#include "app/src/capture/naming_facts.h"
#include "app/src/capture/view_values.h"

namespace mirvane_lib::postprocess {

std::int64_t unix_ms_now() {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // A negative count means a clock set before the epoch, so -5 becomes 0.
    return since < 0 ? 0 : static_cast<std::int64_t>(since);
}

std::optional<mv_history::store::NewCapture> history_row(
    const capture::CaptureRecord& record, const mv_core::config::PrivacyOptions& privacy,
    std::int64_t created_ms) {
    mv_history::store::NewCapture row;
    if (record.source.kind == capture::CaptureSource::Kind::Window) {
        row.app = record.source.window.process;
        row.title = record.source.window.title;
    }
    // Only a window source has filled the name by now; the other sources are tested with the empty
    // one.
    if (privacy.is_excluded(row.app)) return std::nullopt;
    if (!privacy.store_window_titles) row.title.clear();
    row.created_ms = created_ms;
    row.local_time = capture::local_time_text(record.time);
    row.source = std::string(capture::source_word(record.source));
    // Without a monitor or a saved path, the row keeps its default for that field.
    if (record.monitor) row.monitor = static_cast<std::int64_t>(*record.monitor);
    if (auto path = record.saved_path_copy()) row.saved_path = capture::path_display_text(*path);
    return row;
}

}  // namespace mirvane_lib::postprocess
