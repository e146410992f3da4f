/*
 * Loads the history rows for a list of ids together with their stored file paths. The load is all
 * or nothing: the first id that fails ends it with an error, and the rows gathered so far are
 * dropped. Sorting waits until the history access has returned, so it adds nothing to the time the
 * lock is held.
 */
#include "app/src/exports/loaded_items.h"

#include <algorithm>
#include <utility>

#include "app/src/state/history_access.h"

namespace mirvane_lib::exports {

using mv_history::store::HistoryError;
using mv_history::store::HistoryResult;
using mv_history::store::HistoryStore;

mv_core::Result<std::vector<LoadedItem>, std::string> load_history_items(
    state::AppState& state, std::span<const std::int64_t> ids) {
    if (ids.empty() || ids.size() > kMaxExportIds) return std::string("error.unknown");
    auto loaded = state::with_history(
        state, [&](HistoryStore& store) -> HistoryResult<std::vector<LoadedItem>> {
            std::vector<LoadedItem> items;
            items.reserve(ids.size());
            for (const std::int64_t id : ids) {
                auto item = store.get_item(id);
                if (!item) return std::move(item).error();
                // Must come before the push below, which moves the item away.
                auto file = store.item_file_path(*item);
                // A stored path that would leave the library is no file of ours.
                if (!file) return HistoryError::not_found();
                items.push_back({std::move(*item), std::move(*file)});
            }
            return items;
        });
    if (!loaded) return std::move(loaded).error();
    std::vector<LoadedItem> items = std::move(loaded).value();
    // With (time, id) pairs (20, 5), (10, 9) and (10, 3), the result runs 3, 9, 5.
    std::stable_sort(items.begin(), items.end(), [](const LoadedItem& a, const LoadedItem& b) {
        if (a.item.created_ms != b.item.created_ms) return a.item.created_ms < b.item.created_ms;
        return a.item.id < b.item.id;
    });
    return items;
}

}  // namespace mirvane_lib::exports
