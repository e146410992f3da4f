#pragma once

// A library database that cannot be used is kept under a new name beside
// it, so that a fresh library can start and nothing of the old one is lost.

#include <filesystem>
#include <optional>

#include "mv-history/src/sqlite/connection.h"

namespace mv_history::store {

// True for the failures of a file that is not a database or is corrupt.
bool is_damaged_database(const sqlite::DbError& error);

// True when `items` holds at least one image file.
bool has_image_files(const std::filesystem::path& items);

// Moves `database` (with its write-ahead log; its shared-memory index is
// dropped) to the first free "library.db.damaged-N" name. The new path, or
// none when the file could not be moved.
std::optional<std::filesystem::path> keep_damaged_database(const std::filesystem::path& database);

// Damage met while the library is in use is marked beside it, so that the
// next open keeps the file aside like damage it finds itself.
bool mark_found_damaged(const std::filesystem::path& database);
bool is_marked_damaged(const std::filesystem::path& database);
void clear_damage_mark(const std::filesystem::path& database);

}  // namespace mv_history::store
