#include "mv-history/src/store/history_store.h"
#include "mv-history/src/store/item_names.h"
#include "mv-history/src/store/paths.h"
#include "mv-history/src/store/pending_files.h"
#include "mv-history/src/store/statements.h"

namespace mv_history::store {
namespace {

namespace fs = std::filesystem;

// Whether a row names the file after all. File names carry the capture
// time, so the lookup uses the time index.
HistoryResult<bool> named_by_a_row(sqlite::Connection& db, std::int64_t created_ms,
                                   const std::string& relative) {
    auto users = query_number(db,
                              "SELECT COUNT(*) FROM captures WHERE created_ms = ?1 AND "
                              "(file_rel = ?2 OR thumb_rel = ?2)",
                              created_ms, relative);
    if (!users) return users.error();
    return *users > 0;
}

// Removes one file of an unfinished add; false when it is still there.
HistoryResult<bool> remove_leftover(sqlite::Connection& db, const fs::path& root,
                                    std::int64_t created_ms, const std::string& relative,
                                    std::uint64_t& removed) {
    if (!is_safe_relative_path(relative)) return true;  // names nothing of ours
    auto named = named_by_a_row(db, created_ms, relative);
    if (!named) return named.error();
    if (*named) return true;
    std::error_code error;
    if (fs::remove(join_relative(root, relative), error)) ++removed;
    return !error;
}

}  // namespace

HistoryResult<std::uint64_t> HistoryStore::sweep_pending_files(std::int64_t started_before_ms) {
    auto adds = pending_files_before(conn_, started_before_ms);
    if (!adds) return adds.error();
    std::uint64_t removed = 0;
    for (const PendingFiles& add : *adds) {
        auto image = remove_leftover(conn_, root_, add.created_ms, add.file_rel, removed);
        if (!image) return image.error();
        auto thumb = remove_leftover(conn_, root_, add.created_ms, add.thumb_rel, removed);
        if (!thumb) return thumb.error();
        // A file that could not be removed keeps its record for the next sweep.
        if (!*image || !*thumb) continue;
        if (auto dropped = drop_pending_files(conn_, add.id); !dropped) return dropped.error();
    }
    return removed;
}

}  // namespace mv_history::store
