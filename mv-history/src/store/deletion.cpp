#include "mv-history/src/store/history_store.h"
#include "mv-history/src/store/pending_files.h"
#include "mv-history/src/store/search_index.h"
#include "mv-history/src/store/statements.h"

namespace mv_history::store {
namespace {

// True while another row still names the file. File names carry the
// capture time, so only rows of the same millisecond can share one, which
// lets the lookup use the time index.
HistoryResult<bool> file_in_use(sqlite::Connection& db, std::int64_t created_ms,
                                const std::string& relative) {
    auto users = query_number(db,
                              "SELECT COUNT(*) FROM captures WHERE created_ms = ?1 AND "
                              "(file_rel = ?2 OR thumb_rel = ?2)",
                              created_ms, relative);
    if (!users) return users.error();
    return *users > 0;
}

// False when the file should have gone but is still there.
bool remove_unused_file(sqlite::Connection& db, const HistoryItem& item,
                        const std::string& relative,
                        const std::optional<std::filesystem::path>& path) {
    if (!path) return true;  // a stored path that would leave the root
    auto in_use = file_in_use(db, item.created_ms, relative);
    if (!in_use) return false;  // when in doubt, keep the file
    if (*in_use) return true;
    std::error_code error;
    std::filesystem::remove(*path, error);
    return !error;
}

HistoryResult<std::uint64_t> delete_each(HistoryStore& store,
                                         const std::vector<std::int64_t>& ids) {
    for (const std::int64_t id : ids) {
        if (auto deleted = store.delete_item(id); !deleted) return deleted.error();
    }
    return static_cast<std::uint64_t>(ids.size());
}

}  // namespace

HistoryStatus HistoryStore::delete_item(std::int64_t id) {
    auto item = get_item(id);
    if (!item) return item.error();

    // The row goes first, with its memberships, in one transaction: a row
    // must never outlive its files, or every export that includes it fails.
    HistoryResult<std::int64_t> pending = std::int64_t{0};
    {
        auto transaction = sqlite::Transaction::begin(conn_);
        if (!transaction) return HistoryError(transaction.error());
        if (auto gone = run_statement(conn_, "DELETE FROM captures WHERE id = ?1", id); !gone) {
            return gone.error();
        }
        if (auto gone =
                run_statement(conn_, "DELETE FROM collection_items WHERE capture_id = ?1", id);
            !gone) {
            return gone.error();
        }
        // A process killed before the files are gone leaves them to the sweep.
        pending = record_pending_files(conn_, item->created_ms, item->file_rel, item->thumb_rel, 0);
        if (!pending) return pending.error();
        if (auto committed = transaction->commit(); !committed) {
            return HistoryError(committed.error());
        }
    }
    // File failures (already gone, locked) are not reported; the record of
    // a file that stays is finished by a later sweep.
    const bool image_gone = remove_unused_file(conn_, *item, item->file_rel, item_file_path(*item));
    const bool thumb_gone =
        remove_unused_file(conn_, *item, item->thumb_rel, item_thumb_path(*item));
    if (image_gone && thumb_gone) (void)drop_pending_files(conn_, *pending);
    return {};
}

HistoryResult<std::uint64_t> HistoryStore::enforce_retention(std::uint32_t keep) {
    if (keep == 0) return std::uint64_t{0};
    auto ids = query_ids(conn_,
                         "SELECT id FROM captures WHERE favorite = 0\n"
                         "AND id NOT IN (SELECT capture_id FROM collection_items)\n"
                         "ORDER BY created_ms DESC, id DESC LIMIT -1 OFFSET ?1",
                         std::int64_t{keep});
    if (!ids) return ids.error();
    return delete_each(*this, *ids);
}

HistoryResult<std::uint64_t> HistoryStore::clear(ClearScope scope) {
    auto ids = scope == ClearScope::Everything
                   ? query_ids(conn_, "SELECT id FROM captures")
                   : query_ids(conn_,
                               "SELECT id FROM captures WHERE favorite = 0 AND id NOT IN "
                               "(SELECT capture_id FROM collection_items)");
    if (!ids) return ids.error();
    auto deleted = delete_each(*this, *ids);
    if (!deleted) return deleted;
    // What the user cleared must not linger in the search index either.
    if (auto compacted = compact_search_index(conn_); !compacted) {
        return HistoryError(compacted.error());
    }
    return deleted;
}

}  // namespace mv_history::store
