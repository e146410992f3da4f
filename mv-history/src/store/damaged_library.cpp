/*
 * Recognises a damaged database, moves it aside under a numbered name, and keeps a marker file
 * beside the original path. The marker is empty and only its presence counts, so the finding
 * outlasts the process until it is cleared.
 */
#include "mv-history/src/store/damaged_library.h"

#include <sqlite3.h>

#include <string>

#include "mv-core/src/files/file_io.h"

namespace mv_history::store {
namespace {

// Far more kept files than a library ever collects; the last name is
// replaced when all are taken.
constexpr int kNumberedKeeps = 100;

constexpr const char* kDamageMark = ".found-damaged";

// Appends to the full name, so "a.db" with "-wal" gives "a.db-wal"; the extension is not replaced.
std::filesystem::path with_suffix(const std::filesystem::path& path, const std::string& suffix) {
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

// A number is free only if neither a database nor a log uses it, so a kept database never meets a
// stranger's log.
std::filesystem::path free_keep_path(const std::filesystem::path& database) {
    std::filesystem::path candidate;
    for (int n = 0; n < kNumberedKeeps; ++n) {
        candidate = with_suffix(database, ".damaged-" + std::to_string(n));
        std::error_code query;
        if (!std::filesystem::exists(candidate, query) &&
            !std::filesystem::exists(with_suffix(candidate, "-wal"), query)) {
            break;
        }
    }
    return candidate;
}

}  // namespace

bool is_damaged_database(const sqlite::DbError& error) {
    // The low byte of an extended code is its primary code: 267 & 0xff is 11, SQLITE_CORRUPT.
    const int primary = error.code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Stops at the first match; thumbnails count too, as ".thumb.png" ends in ".png". A missing folder
// gives false.
bool has_image_files(const std::filesystem::path& items) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(items, error);
    for (; !error && walk != std::filesystem::recursive_directory_iterator();
         walk.increment(error)) {
        std::error_code query;
        if (walk->is_regular_file(query) && walk->path().extension() == ".png") return true;
    }
    return false;
}

std::optional<std::filesystem::path> keep_damaged_database(const std::filesystem::path& database) {
    const std::filesystem::path kept = free_keep_path(database);
    if (!mv_core::files::move_replacing(database, kept)) return std::nullopt;
    std::error_code ignored;
    // The log may hold commits not yet in the database, so it follows under the matching name. The
    // -shm file is only an index that SQLite rebuilds.
    const std::filesystem::path wal = with_suffix(database, "-wal");
    if (std::filesystem::exists(wal, ignored)) {
        (void)mv_core::files::move_replacing(wal, with_suffix(kept, "-wal"));
    }
    std::filesystem::remove(with_suffix(database, "-shm"), ignored);
    return kept;
}

bool mark_found_damaged(const std::filesystem::path& database) {
    return bool(mv_core::files::write_file(with_suffix(database, kDamageMark), ""));
}

bool is_marked_damaged(const std::filesystem::path& database) {
    std::error_code ignored;
    return std::filesystem::exists(with_suffix(database, kDamageMark), ignored);
}

void clear_damage_mark(const std::filesystem::path& database) {
    std::error_code ignored;
    std::filesystem::remove(with_suffix(database, kDamageMark), ignored);
}

}  // namespace mv_history::store
