/*
 * Answers requests for captures, GIFs, steps and history files, mostly with values copied out of
 * the stored records. A capture look-up takes a shared handle under the list's lock and reads the
 * record after that lock is released; the handle keeps the record alive even if the list drops it
 * meanwhile. An id without a record gives an empty answer, not an error text.
 */
#include "app/src/commands/record_lookups.h"

#include "app/src/capture/capture_record.h"
#include "app/src/capture/capture_result.h"
#include "app/src/capture/recent_captures.h"
#include "app/src/gif/gif_result.h"
#include "app/src/gif/recent_gifs.h"
#include "app/src/state/app_state.h"
#include "app/src/state/history_access.h"
#include "app/src/steps/session.h"

namespace mirvane_lib::commands {

std::optional<std::string> capture_png(state::AppState& state, std::uint64_t id) {
    const auto record = capture::find_capture(state, id);
    if (!record) return std::nullopt;
    // Built from a range, so zero bytes inside the PNG are kept.
    return std::string(record->png.begin(), record->png.end());
}

SavedPathLookup capture_saved_path(state::AppState& state, std::uint64_t id) {
    const auto record = capture::find_capture(state, id);
    if (!record) return {};
    // A known record answers true even when it has no saved path; capture_reveal needs that to
    // tell an unsaved capture from an unknown one.
    return {true, record->saved_path_copy()};
}

std::optional<mv_core::json::OrderedTree> last_capture_result(state::AppState& state) {
    const auto record = capture::last_capture(state);
    if (!record) return std::nullopt;
    return record->result().serialize();
}

std::optional<CaptureSummary> last_capture_summary(state::AppState& state) {
    const auto record = capture::last_capture(state);
    if (!record) return std::nullopt;
    // Filled by position, so the order here must match the order of CaptureSummary's members.
    return CaptureSummary{record->width,
                          record->height,
                          record->perf.grab_ms,
                          record->perf.overlay_ms,
                          record->perf.to_overlay_ms,
                          record->encode_ms};
}

std::optional<std::string> gif_bytes(state::AppState& state, std::uint64_t id) {
    const auto record = gif::find_gif(state, id);
    // A GIF record may exist without its bytes; that gives nothing here, while gif_result still
    // answers for it.
    if (!record || !record->gif_bytes) return std::nullopt;
    return std::string(record->gif_bytes->begin(), record->gif_bytes->end());
}

std::optional<mv_core::json::OrderedTree> gif_result(state::AppState& state, std::uint64_t id) {
    const auto record = gif::find_gif(state, id);
    if (!record) return std::nullopt;
    return gif::gif_result(*record).serialize();
}

std::optional<std::string> step_png(state::AppState& state, std::uint64_t uid) {
    return steps::step_png(state, uid);
}

std::optional<std::filesystem::path> history_file(state::AppState& state, std::int64_t id,
                                                  std::string_view name) {
    auto found = state::with_history_lookup(state, id, name);
    if (!found) return std::nullopt;
    return std::move(*found);
}

}  // namespace mirvane_lib::commands
