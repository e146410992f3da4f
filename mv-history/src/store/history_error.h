#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <variant>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/result.h"
#include "mv-history/src/sqlite/connection.h"

namespace mv_history::store {

enum class HistoryErrorKind : std::uint8_t { Database, Io, Image, NotFound, TooLarge };

// The one failure type of the capture library. Its display() texts reach
// the log ("history: {}"); the kind decides the error key of the pages.
class HistoryError {
public:
    static HistoryError database(sqlite::DbError error) { return HistoryError(std::move(error)); }
    static HistoryError io(mv_core::IoError error) { return HistoryError(std::move(error)); }
    static HistoryError image(mv_core::Error error) { return HistoryError(std::move(error)); }
    static HistoryError not_found() { return HistoryError(HistoryErrorKind::NotFound); }
    static HistoryError too_large() { return HistoryError(HistoryErrorKind::TooLarge); }

    HistoryError(sqlite::DbError error)  // NOLINT(google-explicit-constructor): SQLite failures
                                         // pass up as they are
        : kind_(HistoryErrorKind::Database), cause_(std::move(error)) {}

    HistoryErrorKind kind() const noexcept { return kind_; }
    // "database: …", "io: …", "image: …", "not found", "too large".
    std::string display() const;

    // The held failure of Database, Io and Image; null for the others.
    const sqlite::DbError* database_error() const { return std::get_if<sqlite::DbError>(&cause_); }
    const mv_core::IoError* io_error() const { return std::get_if<mv_core::IoError>(&cause_); }
    const mv_core::Error* image_error() const { return std::get_if<mv_core::Error>(&cause_); }

private:
    explicit HistoryError(HistoryErrorKind kind) : kind_(kind) {}
    explicit HistoryError(mv_core::IoError error)
        : kind_(HistoryErrorKind::Io), cause_(std::move(error)) {}
    explicit HistoryError(mv_core::Error error)
        : kind_(HistoryErrorKind::Image), cause_(std::move(error)) {}

    HistoryErrorKind kind_;
    std::variant<std::monostate, sqlite::DbError, mv_core::IoError, mv_core::Error> cause_;
};

inline std::ostream& operator<<(std::ostream& out, const HistoryError& error) {
    return out << error.display();
}

template <typename T>
using HistoryResult = mv_core::Result<T, HistoryError>;
using HistoryStatus = mv_core::Status<HistoryError>;

}  // namespace mv_history::store
