/*
 * Keeps a table of the file names that unfinished changes are about to write or remove. A change
 * inserts a record and holds on to the returned id, which is later the key for dropping it.
 * Records still present can be listed by start time, together with the capture time and both
 * relative names. Nothing here touches the files themselves.
 */
#include "mv-history/src/store/pending_files.h"

#include <chrono>

#include "mv-history/src/store/statements.h"

namespace mv_history::store {

sqlite::DbStatus ensure_pending_files_table(sqlite::Connection& db) {
    return db.execute(
        "CREATE TABLE IF NOT EXISTS pending_files (\n"
        "    id INTEGER PRIMARY KEY,\n"
        "    created_ms INTEGER NOT NULL,\n"
        "    file_rel TEXT NOT NULL,\n"
        "    thumb_rel TEXT NOT NULL,\n"
        "    started_ms INTEGER NOT NULL\n"
        ")");
}

HistoryResult<std::int64_t> record_pending_files(sqlite::Connection& db, std::int64_t created_ms,
                                                 const std::string& file_rel,
                                                 const std::string& thumb_rel,
                                                 std::int64_t started_ms) {
    auto inserted = run_statement(db,
                                  "INSERT INTO pending_files (created_ms, file_rel, thumb_rel, "
                                  "started_ms) VALUES (?1, ?2, ?3, ?4)",
                                  created_ms, file_rel, thumb_rel, started_ms);
    if (!inserted) return inserted.error();
    // The connection remembers only its latest insert, so the id is read before anything else runs
    // on it.
    return db.last_insert_rowid();
}

HistoryStatus drop_pending_files(sqlite::Connection& db, std::int64_t id) {
    // An id without a record deletes nothing and still counts as success.
    auto dropped = run_statement(db, "DELETE FROM pending_files WHERE id = ?1", id);
    if (!dropped) return dropped.error();
    return {};
}

HistoryResult<std::vector<PendingFiles>> pending_files_before(sqlite::Connection& db,
                                                              std::int64_t started_before_ms) {
    // The bound is exclusive: with 5000, a record started at 4999 is listed and one started at
    // 5000 is not. A start of 0 comes before any positive bound.
    auto statement =
        bound_statement(db,
                        "SELECT id, created_ms, file_rel, thumb_rel FROM pending_files "
                        "WHERE started_ms < ?1 ORDER BY id",
                        started_before_ms);
    if (!statement) return HistoryError(statement.error());
    std::vector<PendingFiles> adds;
    for (;;) {
        auto row = statement->step();
        // An error on a later row discards the records read so far, so the caller gets the full
        // list or none.
        if (!row) return HistoryError(row.error());
        if (!*row) return adds;
        PendingFiles add;
        auto id = statement->integer(0);
        auto created = statement->integer(1);
        auto file = statement->text(2);
        auto thumb = statement->text(3);
        if (!id) return HistoryError(id.error());
        if (!created) return HistoryError(created.error());
        if (!file) return HistoryError(file.error());
        if (!thumb) return HistoryError(thumb.error());
        adds.push_back({*id, *created, std::move(*file), std::move(*thumb)});
    }
}

std::int64_t now_unix_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace mv_history::store
