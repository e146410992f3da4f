#include "mv-history/src/store/damaged_library.h"

#include <sqlite3.h>

#include <string>

#include "mv-core/src/files/file_io.h"

namespace mv_history::store {
namespace {

// Far more kept files than a library ever collects; the last name is
// replaced when all are taken.
constexpr int kNumberedKeeps = 100;

std::filesystem::path with_suffix(const std::filesystem::path& path, const std::string& suffix) {
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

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
    const int primary = error.code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool is_emptied_database(const std::filesystem::path& database,
                         const std::filesystem::path& items) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(database, error)) return false;
    if (std::filesystem::file_size(database, error) != 0 || error) return false;
    std::filesystem::recursive_directory_iterator walk(items, error);
    for (; !error && walk != std::filesystem::recursive_directory_iterator();
         walk.increment(error)) {
        if (walk->is_regular_file(error) && walk->path().extension() == ".png") return true;
    }
    return false;
}

std::optional<std::filesystem::path> keep_damaged_database(const std::filesystem::path& database) {
    const std::filesystem::path kept = free_keep_path(database);
    if (!mv_core::files::move_replacing(database, kept)) return std::nullopt;
    std::error_code ignored;
    const std::filesystem::path wal = with_suffix(database, "-wal");
    if (std::filesystem::exists(wal, ignored)) {
        (void)mv_core::files::move_replacing(wal, with_suffix(kept, "-wal"));
    }
    std::filesystem::remove(with_suffix(database, "-shm"), ignored);
    return kept;
}

bool has_kept_damaged_database(const std::filesystem::path& database) {
    const auto prefix = with_suffix(database.filename(), ".damaged-").native();
    std::error_code error;
    std::filesystem::directory_iterator walk(database.parent_path(), error);
    for (; !error && walk != std::filesystem::directory_iterator(); walk.increment(error)) {
        if (walk->path().filename().native().rfind(prefix, 0) == 0) return true;
    }
    return false;
}

}  // namespace mv_history::store
