/*
 * Runs the editor's library writes through state::with_history, which passes each lambda the store
 * and turns a store failure into the error string the caller gets. The insert answers a row's id,
 * and the saved-path update takes one.
 */
#include "app/src/editor/editor_history.h"

#include "app/src/history/store_capture.h"
#include "app/src/state/history_access.h"

namespace mirvane_lib::editor {

using mv_history::store::HistoryResult;
using mv_history::store::HistoryStore;

mv_core::Result<std::optional<std::int64_t>, std::string> with_history_insert_edited(
    state::AppState& state, const mv_core::image::ImageView& image,
    std::span<const std::uint8_t> png, const mv_history::store::NewCapture& row,
    std::uint32_t keep) {
    return state::with_history(
        state, [&](HistoryStore& store) -> HistoryResult<std::optional<std::int64_t>> {
            auto added = history::store_and_trim(store, image, png, row, keep);
            // Errors leave here, so the optional in a successful answer is always filled.
            if (!added) return std::move(added).error();
            return std::optional<std::int64_t>(added->item.id);
        });
}

mv_core::Status<std::string> with_history_update_saved_path(state::AppState& state,
                                                            std::int64_t row,
                                                            const std::string& path) {
    return state::with_history(state, [&](HistoryStore& store) {
        // Wrapped as a present value, so even an empty string is passed as a path and not as none.
        return store.set_saved_path(row, std::optional<std::string>(path));
    });
}

}  // namespace mirvane_lib::editor
