/*
 * Wraps SQLite's connection and statement handles in owners that release them, and turns result
 * codes into either a value or a DbError. A connection prepares a statement, which is bound,
 * stepped and then read column by column, with the stored type checked before any conversion.
 * Error details come from the connection's last-error state, so they are fetched right after the
 * call that failed. A transaction points at its Connection object, which must therefore stay in
 * place until the transaction has ended.
 */
#include "mv-history/src/sqlite/connection.h"

#include <sqlite3.h>

#include <limits>
#include <utility>

#include "mv-core/src/json/utf8_check.h"
#include "mv-core/src/text/utf8.h"

namespace mv_history::sqlite {
namespace {

// The articles are part of the names because they are set into a sentence, as in "holds a blob,
// expected text".
const char* storage_class_name(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "an integer";
        case SQLITE_FLOAT:
            return "a real";
        case SQLITE_TEXT:
            return "text";
        case SQLITE_BLOB:
            return "a blob";
        default:
            return "null";
    }
}

// Bytes that are no UTF-8 (a library edited or damaged outside the program)
// become U+FFFD each, so that one row cannot keep the others from a listing.
std::string with_damage_replaced(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Ends because each round removes the character just read; this relies on front_char giving a
    // length of at least 1 for damaged bytes too.
    while (!text.empty()) {
        const mv_core::text::Utf8Char c = mv_core::text::front_char(text);
        mv_core::text::append_utf8(c.code, out);
        text.remove_prefix(c.length);
    }
    return out;
}

}  // namespace

std::string DbError::display() const { return message + " (code " + std::to_string(code) + ")"; }

// The statement handle changes owner, while db_ is merely copied: it is not owned here and serves
// to look up errors.
Statement::Statement(Statement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), db_(other.db_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is released before its pointer is overwritten, or it would
        // leak.
        sqlite3_finalize(statement_);
        statement_ = std::exchange(other.statement_, nullptr);
        db_ = other.db_;
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(statement_); }

DbError Statement::last_error() const {
    return {sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)};
}

DbStatus Statement::checked(int rc) const {
    if (rc == SQLITE_OK) return {};
    return last_error();
}

// Parameter indexes start at 1, unlike the column indexes of the readers below, which start at 0.
DbStatus Statement::bind(int index, std::int64_t value) {
    return checked(sqlite3_bind_int64(statement_, index, value));
}

DbStatus Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy during the call, so the caller's text may go
    // away before the statement is stepped.
    return checked(sqlite3_bind_text64(statement_, index, text.data(), text.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8));
}

DbStatus Statement::bind_null(int index) { return checked(sqlite3_bind_null(statement_, index)); }

DbStatus Statement::bind(int index, const std::optional<std::int64_t>& value) {
    return value ? bind(index, *value) : bind_null(index);
}

DbStatus Statement::bind(int index, const std::optional<std::string>& text) {
    // The explicit string_view picks the text overload; a plain std::string would convert equally
    // well to the optional one, and the call would be ambiguous.
    return text ? bind(index, std::string_view(*text)) : bind_null(index);
}

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(statement_); }

// True means a row is ready to be read, false that the statement has finished.
DbResult<bool> Statement::step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return last_error();
}

// Steps to the end and discards any rows, stopping at the first error. The statement is not reset
// afterwards, so reset() has to come before new values are bound.
DbStatus Statement::run() {
    for (;;) {
        auto row = step();
        if (!row) return row.error();
        if (!*row) return {};
    }
}

// Bound values survive a reset. The ignored return code would just repeat the error of the last
// step, which step() has already reported.
void Statement::reset() { sqlite3_reset(statement_); }

bool Statement::is_null(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

// Gives messages such as "column 2 (size) holds text, expected an integer"; a "?" stands in when
// SQLite has no name to give.
DbError Statement::mismatch(int column, const char* expected) const {
    const char* name = sqlite3_column_name(statement_, column);
    return {SQLITE_MISMATCH, "column " + std::to_string(column) + " (" + (name ? name : "?") +
                                 ") holds " +
                                 storage_class_name(sqlite3_column_type(statement_, column)) +
                                 ", expected " + expected};
}

DbResult<std::int64_t> Statement::integer(int column) const {
    // SQLite would convert silently, reading the text "abc" as 0, so any other storage class is
    // refused first.
    if (sqlite3_column_type(statement_, column) != SQLITE_INTEGER) {
        return mismatch(column, "an integer");
    }
    return static_cast<std::int64_t>(sqlite3_column_int64(statement_, column));
}

DbResult<std::uint32_t> Statement::unsigned32(int column) const {
    auto value = integer(column);
    if (!value) return value.error();
    // Both ends matter: -1 and 4294967296 are refused, 4294967295 passes. A bare cast would wrap
    // the first to 4294967295 and the second to 0.
    if (*value < 0 || *value > std::numeric_limits<std::uint32_t>::max()) {
        const char* name = sqlite3_column_name(statement_, column);
        return DbError{SQLITE_RANGE, "column " + std::to_string(column) + " (" +
                                         (name ? name : "?") + ") holds " + std::to_string(*value) +
                                         ", outside the unsigned 32-bit range"};
    }
    return static_cast<std::uint32_t>(*value);
}

DbResult<std::string> Statement::text(int column) const {
    if (sqlite3_column_type(statement_, column) != SQLITE_TEXT) return mismatch(column, "text");
    // The order matters: the type is checked before this call, which may convert the value, and
    // the length is asked after it, so that it counts the bytes of the text returned.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const int length = sqlite3_column_bytes(statement_, column);
    if (bytes == nullptr) return last_error();  // out of memory while converting
    // Copied because SQLite's buffer lasts only until the next step, reset or conversion; the
    // explicit length keeps embedded zero bytes.
    std::string value(bytes, static_cast<std::size_t>(length));
    if (!mv_core::json::is_valid_utf8(value)) return with_damage_replaced(value);
    return value;
}

DbResult<std::optional<std::int64_t>> Statement::optional_integer(int column) const {
    // Null is answered here, since integer() would report it as a mismatch. Other wrong types
    // still come back as errors.
    if (is_null(column)) return std::optional<std::int64_t>();
    auto value = integer(column);
    if (!value) return value.error();
    return std::optional<std::int64_t>(*value);
}

DbResult<std::optional<std::string>> Statement::optional_text(int column) const {
    if (is_null(column)) return std::optional<std::string>();
    auto value = text(column);
    if (!value) return value.error();
    return std::optional<std::string>(std::move(*value));
}

DbResult<Connection> Connection::open(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    Connection connection(db);  // closes a handle that failed to open, too
    if (rc != SQLITE_OK) {
        // Without a handle there is no last-error state to ask, so the text is looked up from the
        // code alone.
        if (db == nullptr) return DbError{rc, sqlite3_errstr(rc)};
        return connection.last_error();
    }
    sqlite3_extended_result_codes(db, 1);
    return connection;
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

// The v2 close puts off the real closing until the last statement is finalized, so a Statement may
// be destroyed after its Connection.
Connection::~Connection() { sqlite3_close_v2(db_); }

DbError Connection::last_error() const {
    return {sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)};
}

DbResult<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    // The length is passed because a view need not end in a zero byte. With no tail pointer asked
    // for, anything after the first statement is dropped unnoticed.
    const int rc =
        sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return last_error();
    }
    // Blank text or a lone comment compiles without an error but yields no statement.
    if (statement == nullptr) return DbError{SQLITE_MISUSE, "empty statement"};
    return Statement(statement, db_);
}

DbStatus Connection::execute(const std::string& sql) {
    char* message = nullptr;
    // Unlike prepare(), this runs all statements in the text, up to the first that fails, and
    // ignores their rows.
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return {};
    DbError error{sqlite3_extended_errcode(db_), message ? message : sqlite3_errstr(rc)};
    // The message was allocated by SQLite and has been copied into the error above, so it can be
    // released now.
    sqlite3_free(message);
    return error;
}

DbStatus Connection::set_busy_timeout(int milliseconds) {
    if (sqlite3_busy_timeout(db_, milliseconds) == SQLITE_OK) return {};
    return last_error();
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

DbResult<Transaction> Transaction::begin(Connection& db) {
    // IMMEDIATE takes the write lock at once, so a database busy with another writer fails here
    // and not halfway through the work.
    if (auto begun = db.execute("BEGIN IMMEDIATE"); !begun) return begun.error();
    return Transaction(&db);
}

// The source is left null, so that a single owner remains to roll back.
Transaction::Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Transaction::~Transaction() {
    // Reached with a pointer when commit() was not called or did not succeed. A destructor cannot
    // report a failure, so the result is dropped.
    if (db_ != nullptr) (void)db_->execute("ROLLBACK");
}

DbStatus Transaction::commit() {
    auto committed = db_->execute("COMMIT");
    // Cleared on success alone: after a failed commit the caller may try again, or leave the
    // rollback to the destructor. Once it has succeeded, commit() must not be called again, as the
    // pointer is null.
    if (committed) db_ = nullptr;
    return committed;
}

// Reads the first column of the first row and ignores the rest. A null there, such as SUM over no
// rows, is a mismatch error, and so is any other type that is not an integer.
DbResult<std::int64_t> query_integer(Connection& db, std::string_view sql) {
    auto statement = db.prepare(sql);
    if (!statement) return statement.error();
    auto row = statement->step();
    if (!row) return row.error();
    if (!*row) return DbError{SQLITE_DONE, "query returned no rows"};
    return statement->integer(0);
}

}  // namespace mv_history::sqlite
