/*
 * Reads one capture by its id and turns the relative paths stored in it into full ones. Both path
 * methods go through one helper, which checks the text before joining it to the root.
 */
#include "mv-history/src/store/history_store.h"
#include "mv-history/src/store/item_names.h"
#include "mv-history/src/store/paths.h"

namespace mv_history::store {
namespace {

std::optional<std::filesystem::path> path_under(const std::filesystem::path& root,
                                                const std::string& relative) {
    if (!is_safe_relative_path(relative)) return std::nullopt;
    return join_relative(root, relative);
}

}  // namespace

HistoryResult<HistoryItem> HistoryStore::get_item(std::int64_t id) {
    auto query =
        conn_.prepare("SELECT " + std::string(ITEM_COLUMNS) + " FROM captures WHERE id = ?1");
    if (!query) return HistoryError(query.error());
    if (auto bound = query->bind(1, id); !bound) return HistoryError(bound.error());
    auto row = query->step();
    if (!row) return HistoryError(row.error());
    // The step worked but gave no row, so this is not reported as a database failure.
    if (!*row) return HistoryError::not_found();
    // The statement must still stand on its row: the columns are read from it by position.
    return read_item_row(*query);
}

std::optional<std::filesystem::path> HistoryStore::item_file_path(const HistoryItem& item) const {
    return path_under(root_, item.file_rel);
}

std::optional<std::filesystem::path> HistoryStore::item_thumb_path(const HistoryItem& item) const {
    return path_under(root_, item.thumb_rel);
}

}  // namespace mv_history::store
