#pragma once

// A library database that cannot be used is kept under a new name beside
// it, so that a fresh library can start and nothing of the old one is lost.

#include <filesystem>
#include <optional>

#include "mv-history/src/sqlite/connection.h"

namespace mv_history::store {

// True for the failures of a file that is not a database or is corrupt.
bool is_damaged_database(const sqlite::DbError& error);

// True when `database` exists with no bytes while `items` holds image
// files: the rows of those images are lost, so the file is no empty
// library but a damaged one.
bool is_emptied_database(const std::filesystem::path& database, const std::filesystem::path& items);

// Moves `database` (with its write-ahead log; its shared-memory index is
// dropped) to the first free "library.db.damaged-N" name. The new path, or
// none when the file could not be moved.
std::optional<std::filesystem::path> keep_damaged_database(const std::filesystem::path& database);

// Whether a database kept by keep_damaged_database lies beside `database`.
// The images its rows named are still in `items`, where no row of the
// fresh library names them.
bool has_kept_damaged_database(const std::filesystem::path& database);

}  // namespace mv_history::store
