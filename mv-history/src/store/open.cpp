#include <sqlite3.h>

#include <chrono>

#include "mv-core/src/files/file_system.h"
#include "mv-history/src/store/damaged_library.h"
#include "mv-history/src/store/history_store.h"
#include "mv-history/src/store/kept_counts.h"
#include "mv-history/src/store/listing_indexes.h"
#include "mv-history/src/store/paths.h"
#include "mv-history/src/store/search_index.h"

namespace mv_history::store {
namespace {

constexpr int kBusyTimeoutMs = 5000;

// Each statement commits on its own, so those before a failing one stay.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS captures (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    created_ms INTEGER NOT NULL,
    local_time TEXT NOT NULL,
    width INTEGER NOT NULL,
    height INTEGER NOT NULL,
    source TEXT NOT NULL,
    app TEXT NOT NULL DEFAULT '',
    title TEXT NOT NULL DEFAULT '',
    monitor INTEGER,
    bytes INTEGER NOT NULL,
    sha256 TEXT NOT NULL,
    saved_path TEXT,
    favorite INTEGER NOT NULL DEFAULT 0,
    tags TEXT NOT NULL DEFAULT '',
    pinned INTEGER NOT NULL DEFAULT 0,
    copied INTEGER NOT NULL DEFAULT 0,
    ocr_text TEXT,
    edit_base INTEGER,
    edit_json TEXT,
    file_rel TEXT NOT NULL,
    thumb_rel TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_captures_sha ON captures (sha256);
CREATE TABLE IF NOT EXISTS meta (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS collections (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    created_ms INTEGER NOT NULL,
    used_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS collection_items (
    collection_id INTEGER NOT NULL,
    capture_id INTEGER NOT NULL,
    position INTEGER NOT NULL,
    PRIMARY KEY (collection_id, capture_id)
);
CREATE INDEX IF NOT EXISTS idx_collection_items_capture ON collection_items (capture_id);
)sql";

// Indexes that answer the listing's deep pages, the statistics' days and the
// sweep of unnamed files from the index alone, without reading the rows
// (whose recognised texts make them large).
constexpr const char* kReadingIndexes = R"sql(
CREATE INDEX IF NOT EXISTS idx_captures_order ON captures (created_ms DESC, id DESC);
CREATE INDEX IF NOT EXISTS idx_captures_day ON captures (substr(local_time, 1, 10));
CREATE INDEX IF NOT EXISTS idx_captures_files ON captures (file_rel, thumb_rel);
)sql";

// Files that no row names are removed when the library opens; younger ones
// may belong to an add that is still running in another process.
constexpr std::chrono::minutes kUnnamedFileAge{10};

// Columns that libraries of an older layout lack, added in this order.
struct AddedColumn {
    const char* name;
    const char* type;
};
constexpr AddedColumn kAddedColumns[] = {{"edit_base", "INTEGER"}, {"edit_json", "TEXT"}};

sqlite::DbStatus add_missing_columns(sqlite::Connection& db) {
    for (const AddedColumn& column : kAddedColumns) {
        auto query = db.prepare("SELECT 1 FROM pragma_table_info('captures') WHERE name = ?1");
        if (!query) return query.error();
        if (auto bound = query->bind(1, std::string_view(column.name)); !bound) return bound;
        auto present = query->step();
        if (!present) return present.error();
        if (*present) continue;
        // The names come from the table above, never from outside.
        const std::string alter =
            std::string("ALTER TABLE captures ADD COLUMN ") + column.name + " " + column.type;
        if (auto altered = db.execute(alter); !altered) return altered;
    }
    return {};
}

sqlite::DbStatus store_schema_version(sqlite::Connection& db) {
    auto insert =
        db.prepare("INSERT OR IGNORE INTO meta(key, value) VALUES ('schema_version', ?1)");
    if (!insert) return insert.error();
    if (auto bound = insert->bind(1, std::string_view("1")); !bound) return bound;
    return insert->run();
}

// Opens and brings the database up to date; the connection is closed
// again when a step fails.
HistoryResult<sqlite::Connection> open_database(const std::string& database) {
    // No connection mutex: the store is never used by two threads at once.
    auto conn = sqlite::Connection::open(database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                                       SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
    if (!conn) return HistoryError::database(conn.error());
    sqlite::Connection& db = *conn;
    if (auto set = db.set_busy_timeout(kBusyTimeoutMs); !set) return HistoryError(set.error());

    // Deleted rows and cleared texts are overwritten in the file, not only
    // unlinked from the page they were on.
    if (auto set = db.execute("PRAGMA secure_delete = ON"); !set) return HistoryError(set.error());
    // The answer of journal_mode is not read: a file system on which SQLite
    // keeps another journal mode still opens.
    if (auto set = db.execute("PRAGMA journal_mode = WAL"); !set) return HistoryError(set.error());
    if (auto set = db.execute("PRAGMA synchronous = NORMAL"); !set)
        return HistoryError(set.error());

    if (auto made = db.execute(kSchema); !made) return HistoryError(made.error());
    if (auto added = add_missing_columns(db); !added) return HistoryError(added.error());
    if (auto stored = store_schema_version(db); !stored) return HistoryError(stored.error());
    if (auto made = db.execute(kReadingIndexes); !made) return HistoryError(made.error());
    if (auto made = ensure_search_index(db); !made) return HistoryError(made.error());
    if (auto made = ensure_listing_indexes(db); !made) return HistoryError(made.error());
    if (auto made = ensure_kept_counts(db); !made) return HistoryError(made.error());
    return std::move(*conn);
}

bool is_damaged(const HistoryError& error) {
    return error.database_error() && is_damaged_database(*error.database_error());
}

}  // namespace

HistoryResult<HistoryStore> HistoryStore::open(const std::filesystem::path& root) {
    const std::optional<std::string> items = utf8_from_path(root / "items");
    const std::optional<std::string> database = utf8_from_path(root / "library.db");
    if (!items || !database) {
        return HistoryError::database({SQLITE_CANTOPEN, "the library path is not valid Unicode"});
    }
    if (database->find('\0') != std::string::npos) {
        return HistoryError::database({SQLITE_CANTOPEN, "the library path holds a NUL character"});
    }

    if (auto made = mv_core::files::create_folders(*items); !made) {
        return HistoryError::io(made.error());
    }

    // A damaged database is kept aside and a fresh one started; its images
    // stay where they are.
    std::optional<std::filesystem::path> kept;
    const std::filesystem::path database_path = root / "library.db";
    if (is_emptied_database(database_path, root / "items")) {
        kept = keep_damaged_database(database_path);
        if (!kept) return HistoryError::database({SQLITE_NOTADB, "the library file is empty"});
    }
    auto conn = open_database(*database);
    if (!conn && !kept && is_damaged(conn.error())) {
        kept = keep_damaged_database(database_path);
        if (!kept) return std::move(conn).error();
        conn = open_database(*database);
    }
    if (!conn) return std::move(conn).error();

    HistoryStore store(root, std::move(*conn));
    store.kept_damaged_ = std::move(kept);
    // The images of a kept database are named by its rows only, so no sweep
    // runs while one lies beside the library, at this start or any later.
    if (!store.kept_damaged_ && !has_kept_damaged_database(database_path)) {
        // Leftovers cost disk space only, so a failed sweep leaves them.
        (void)store.sweep_unnamed_files(std::filesystem::file_time_type::clock::now() -
                                        kUnnamedFileAge);
    }
    return store;
}

}  // namespace mv_history::store
