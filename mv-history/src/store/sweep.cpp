#include <string>
#include <unordered_set>

#include "mv-history/src/store/history_store.h"
#include "mv-history/src/store/paths.h"

namespace mv_history::store {
namespace {

namespace fs = std::filesystem;

// Every file name the rows hold, read from the index of the two columns.
HistoryResult<std::unordered_set<std::string>> named_files(sqlite::Connection& db) {
    auto statement = db.prepare("SELECT file_rel, thumb_rel FROM captures");
    if (!statement) return HistoryError(statement.error());
    std::unordered_set<std::string> names;
    for (;;) {
        auto row = statement->step();
        if (!row) return HistoryError(row.error());
        if (!*row) return names;
        for (int column = 0; column < 2; ++column) {
            auto name = statement->text(column);
            if (!name) return HistoryError(name.error());
            names.insert(std::move(*name));
        }
    }
}

// "items/202403/20240305/x.png" for a PNG file two folders below `items`;
// none for anything else, which the sweep never touches.
std::optional<std::string> stored_name(const fs::path& root, const fs::path& file) {
    if (file.extension() != ".png") return std::nullopt;
    const fs::path relative = file.lexically_relative(root);
    std::string name;
    int pieces = 0;
    for (const fs::path& piece : relative) {
        const std::optional<std::string> text = utf8_from_path(piece);
        if (!text) return std::nullopt;
        if (!name.empty()) name += '/';
        name += *text;
        ++pieces;
    }
    if (pieces != 4) return std::nullopt;
    return name;
}

}  // namespace

HistoryResult<std::uint64_t> HistoryStore::sweep_unnamed_files(fs::file_time_type older_than) {
    auto names = named_files(conn_);
    if (!names) return names.error();
    std::uint64_t removed = 0;
    std::error_code error;
    fs::recursive_directory_iterator walk(root_ / "items", error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code query;
        if (!walk->is_regular_file(query)) continue;
        const std::optional<std::string> name = stored_name(root_, walk->path());
        if (!name || names->count(*name) > 0) continue;
        const fs::file_time_type written = walk->last_write_time(query);
        if (query || written >= older_than) continue;
        if (fs::remove(walk->path(), query)) ++removed;
    }
    return removed;
}

}  // namespace mv_history::store
