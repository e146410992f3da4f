#pragma once

// A small owner of one SQLite connection and its statements. Statements are
// finalised when they go out of scope, parameters are bound by number, and
// the column readers are strict: a value of another storage class than the
// reader asks for is an error, never a silent conversion.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mv-core/src/base/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mv_history::sqlite {

// A failure reported by SQLite (its extended result code and message), or by
// a column reader (code SQLITE_MISMATCH or SQLITE_RANGE and a text of ours).
struct DbError {
    int code = 0;
    std::string message;

    // "no such table: captures (code 1)"
    std::string display() const;
};

template <typename T>
using DbResult = mv_core::Result<T, DbError>;
using DbStatus = mv_core::Status<DbError>;

class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as ?1 in the statement text.
    DbStatus bind(int index, std::int64_t value);
    DbStatus bind(int index, std::string_view text);
    DbStatus bind(int index, const std::string& text) {
        return bind(index, std::string_view(text));
    }
    DbStatus bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    DbStatus bind_null(int index);
    DbStatus bind(int index, const std::optional<std::int64_t>& value);
    DbStatus bind(int index, const std::optional<std::string>& text);
    int parameter_count() const;

    // Runs to the next row: true when there is one, false when done.
    DbResult<bool> step();
    // Runs to the end, ignoring any rows.
    DbStatus run();
    // Back to before the first row, keeping the bound values.
    void reset();

    // Readers of the current row's column (numbered from 0).
    bool is_null(int column) const;
    DbResult<std::int64_t> integer(int column) const;
    // An INTEGER that lies in 0 to 4294967295.
    DbResult<std::uint32_t> unsigned32(int column) const;
    // A TEXT; bytes that are no UTF-8 come back as U+FFFD each.
    DbResult<std::string> text(int column) const;
    DbResult<std::optional<std::int64_t>> optional_integer(int column) const;
    DbResult<std::optional<std::string>> optional_text(int column) const;

private:
    friend class Connection;
    Statement(sqlite3_stmt* statement, sqlite3* db) noexcept : statement_(statement), db_(db) {}
    DbError last_error() const;
    DbError mismatch(int column, const char* expected) const;
    DbStatus checked(int rc) const;

    sqlite3_stmt* statement_;
    sqlite3* db_;
};

class Connection {
public:
    // Opens the database at `path` (UTF-8) with the sqlite3_open_v2 flags.
    static DbResult<Connection> open(const std::string& path, int flags);

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    DbResult<Statement> prepare(std::string_view sql);
    // Runs a batch of statements; each commits on its own.
    DbStatus execute(const std::string& sql);
    DbStatus set_busy_timeout(int milliseconds);

    std::int64_t last_insert_rowid() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    std::int64_t changes() const;

    sqlite3* handle() const noexcept { return db_; }

private:
    explicit Connection(sqlite3* db) noexcept : db_(db) {}
    DbError last_error() const;

    sqlite3* db_;
};

// An open write transaction, rolled back unless committed.
class Transaction {
public:
    // BEGIN IMMEDIATE: takes the write lock now, waiting as the busy timeout says.
    static DbResult<Transaction> begin(Connection& db);
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    DbStatus commit();

private:
    explicit Transaction(Connection* db) noexcept : db_(db) {}
    Connection* db_;
};

// Runs `sql` (with no parameters) and reads one INTEGER from its first row.
DbResult<std::int64_t> query_integer(Connection& db, std::string_view sql);

}  // namespace mv_history::sqlite
