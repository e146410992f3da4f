/*
 * Wraps the prepare, bind, step and read sequence so that callers pass only the SQL and its
 * values. The other helpers all start from bound_statement and differ in what they take from the
 * result: the change count, a list of ids or a single number. Database errors from these later
 * helpers are turned into HistoryError, while bound_statement itself still returns the database
 * layer's own result type.
 */
#pragma once

// Short forms for the store's one-statement steps.

#include <cstdint>
#include <vector>

#include "mv-history/src/sqlite/connection.h"
#include "mv-history/src/store/history_error.h"

namespace mv_history::store {

// `sql` prepared, with the values bound to ?1, ?2, … in order.
template <typename... Values>
sqlite::DbResult<sqlite::Statement> bound_statement(sqlite::Connection& db, std::string_view sql,
                                                    const Values&... values) {
    auto statement = db.prepare(sql);
    if (!statement) return statement.error();
    int index = 0;
    // The fold below runs left to right. Once a bind fails, its status is passed along and the
    // remaining values are skipped, so the first error is the one returned.
    sqlite::DbStatus status;
    ((status = status ? statement->bind(++index, values) : status), ...);
    if (!status) return status.error();
    return statement;
}

// Runs a statement to its end; the number of rows it changed.
template <typename... Values>
HistoryResult<std::int64_t> run_statement(sqlite::Connection& db, std::string_view sql,
                                          const Values&... values) {
    auto statement = bound_statement(db, sql, values...);
    if (!statement) return HistoryError(statement.error());
    if (auto ran = statement->run(); !ran) return HistoryError(ran.error());
    // The count belongs to the connection's latest change, so it is read directly after the run.
    return db.changes();
}

// Every row's column 0 as an integer.
template <typename... Values>
HistoryResult<std::vector<std::int64_t>> query_ids(sqlite::Connection& db, std::string_view sql,
                                                   const Values&... values) {
    auto statement = bound_statement(db, sql, values...);
    if (!statement) return HistoryError(statement.error());
    std::vector<std::int64_t> ids;
    for (;;) {
        auto row = statement->step();
        if (!row) return HistoryError(row.error());
        // No rows at all gives an empty list, not an error.
        if (!*row) return ids;
        auto id = statement->integer(0);
        if (!id) return HistoryError(id.error());
        ids.push_back(*id);
    }
}

// Column 0 of the first row, which must exist.
template <typename... Values>
HistoryResult<std::int64_t> query_number(sqlite::Connection& db, std::string_view sql,
                                         const Values&... values) {
    auto statement = bound_statement(db, sql, values...);
    if (!statement) return HistoryError(statement.error());
    auto row = statement->step();
    if (!row) return HistoryError(row.error());
    // A COUNT(*) query yields a row even for an empty table, so this is reached only by queries
    // that can match nothing.
    if (!*row) return HistoryError::database({101, "query returned no rows"});
    // Only one step is taken; further rows are ignored.
    auto value = statement->integer(0);
    if (!value) return HistoryError(value.error());
    return *value;
}

}  // namespace mv_history::store
