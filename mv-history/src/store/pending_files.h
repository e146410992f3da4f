#pragma once

// An add writes its two files before its row exists, and a deletion removes
// them after its row is gone. Each records the two names first: an add
// drops the record in the transaction that inserts the row, a deletion
// once the files are gone. A record that is left names the files of a
// change that never finished; those, and nothing else, are what the sweep
// may remove, and only while no row names them.

#include <cstdint>
#include <string>
#include <vector>

#include "mv-history/src/sqlite/connection.h"
#include "mv-history/src/store/history_error.h"

namespace mv_history::store {

struct PendingFiles {
    std::int64_t id = 0;
    std::int64_t created_ms = 0;  // the capture's, which its file names carry
    std::string file_rel;
    std::string thumb_rel;
};

// Creates the table of records when it is missing.
sqlite::DbStatus ensure_pending_files_table(sqlite::Connection& db);

// Records the names a change is about to write or remove; the record's id.
// A deletion records 0 as its start, so that any later sweep may finish it.
HistoryResult<std::int64_t> record_pending_files(sqlite::Connection& db, std::int64_t created_ms,
                                                 const std::string& file_rel,
                                                 const std::string& thumb_rel,
                                                 std::int64_t started_ms);
HistoryStatus drop_pending_files(sqlite::Connection& db, std::int64_t id);

// The records of changes started before `started_before_ms`, oldest first.
HistoryResult<std::vector<PendingFiles>> pending_files_before(sqlite::Connection& db,
                                                              std::int64_t started_before_ms);

// Milliseconds since the Unix epoch by the system clock.
std::int64_t now_unix_ms();

}  // namespace mv_history::store
