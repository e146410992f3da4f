/*
 * Finds a recent capture by id, or takes the newest, and copies out what the caller asked for. The
 * pointer from the lookup is held while the fields are read. Without a record the answer is an
 * empty optional, or a default SavedPathLookup.
 */
#include "app/src/capture/capture_lookups.h"

#include "app/src/capture/capture_record.h"
#include "app/src/capture/capture_result.h"
#include "app/src/capture/recent_captures.h"

namespace mirvane_lib::capture {

std::optional<std::string> capture_png(state::AppState& state, std::uint64_t id) {
    const auto record = find_capture(state, id);
    if (!record) return std::nullopt;
    // The PNG bytes never change once the record is shared, so this copy needs no lock.
    return std::string(record->png.begin(), record->png.end());
}

commands::SavedPathLookup capture_saved_path(state::AppState& state, std::uint64_t id) {
    const auto record = find_capture(state, id);
    if (!record) return {};
    // The leading true marks a found record, so a capture without a file differs from an unknown
    // id.
    return {true, record->saved_path_copy()};
}

std::optional<mv_core::json::OrderedTree> last_capture_result(state::AppState& state) {
    const auto record = last_capture(state);
    if (!record) return std::nullopt;
    return record->result().serialize();
}

std::optional<commands::CaptureSummary> last_capture_summary(state::AppState& state) {
    const auto record = last_capture(state);
    if (!record) return std::nullopt;
    return commands::CaptureSummary{record->width,
                                    record->height,
                                    record->perf.grab_ms,
                                    record->perf.overlay_ms,
                                    record->perf.to_overlay_ms,
                                    record->encode_ms};
}

}  // namespace mirvane_lib::capture
