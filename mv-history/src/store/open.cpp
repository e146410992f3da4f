#include <sqlite3.h>

#include "mv-core/src/files/file_system.h"
#include "mv-history/src/store/carry_over.h"
#include "mv-history/src/store/damaged_library.h"
#include "mv-history/src/store/history_store.h"
#include "mv-history/src/store/kept_counts.h"
#include "mv-history/src/store/library_check.h"
#include "mv-history/src/store/listing_indexes.h"
#include "mv-history/src/store/paths.h"
#include "mv-history/src/store/pending_files.h"
#include "mv-history/src/store/search_index.h"
#include "mv-history/src/store/statements.h"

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

// The records of unfinished adds are swept when the library opens; younger
// ones may belong to an add that is still running in another process.
constexpr std::int64_t kUnfinishedAddAgeMs = 10 * 60 * 1000;

// Set once the user was told of images that no row names, so that a library
// started fresh beside them is not reported again at every start.
constexpr const char* kUnlistedImagesTold = "unlisted_images_told";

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
    // Until the library is up to date, a failure closes the connection
    // without folding the log into the file, which may then be kept aside.
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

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
    if (auto made = ensure_pending_files_table(db); !made) return HistoryError(made.error());
    if (auto made = db.execute(kReadingIndexes); !made) return HistoryError(made.error());
    if (auto made = ensure_search_index(db); !made) return HistoryError(made.error());
    if (auto made = ensure_listing_indexes(db); !made) return HistoryError(made.error());
    if (auto made = ensure_kept_counts(db); !made) return HistoryError(made.error());
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return std::move(*conn);
}

bool is_damaged(const HistoryError& error) {
    return error.database_error() && is_damaged_database(*error.database_error());
}

HistoryResult<bool> unlisted_images_told(sqlite::Connection& db) {
    auto told = query_number(db, "SELECT COUNT(*) FROM meta WHERE key = ?1", kUnlistedImagesTold);
    if (!told) return told.error();
    return *told > 0;
}

HistoryStatus remember_unlisted_images_told(sqlite::Connection& db) {
    auto stored = run_statement(db, "INSERT OR REPLACE INTO meta (key, value) VALUES (?1, '1')",
                                kUnlistedImagesTold);
    if (!stored) return stored.error();
    return {};
}

// What is done with the file found, decided before anything is written: a
// file that cannot be used is set aside, a sound one opened as it is.
LibraryFinding effective_finding(const LibraryCheck& check, const std::filesystem::path& database,
                                 bool images) {
    if (check.finding == LibraryFinding::Missing) return LibraryFinding::Missing;
    if (is_marked_damaged(database)) return LibraryFinding::Damaged;
    // A blank file beside images lost its rows: it is kept as it was found.
    if (check.finding == LibraryFinding::Blank && images) return LibraryFinding::Damaged;
    return check.finding;
}

// The notice of a file kept aside, once the fresh library is open.
LibraryNotice kept_notice(LibraryFinding finding, sqlite::Connection& fresh,
                          const std::filesystem::path& kept) {
    if (finding == LibraryFinding::Foreign) return {LibraryNoticeKind::Foreign, kept};
    const std::uint64_t carried = carry_over_rows(fresh, kept);
    return {carried > 0 ? LibraryNoticeKind::Recovered : LibraryNoticeKind::Damaged, kept};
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

    // Damage is looked for before anything is written, so that the kept
    // file is the one found. Its images stay where they are.
    const std::filesystem::path database_path = root / "library.db";
    auto check = check_library(database_path);
    if (!check) return std::move(check).error();
    // Only a library without rows needs to know of images beside it.
    const bool listed = check->finding == LibraryFinding::Sound && check->has_rows;
    const bool images = !listed && has_image_files(root / "items");
    LibraryFinding finding = effective_finding(*check, database_path, images);
    std::optional<std::filesystem::path> kept;
    if (finding == LibraryFinding::Damaged || finding == LibraryFinding::Foreign) {
        kept = keep_damaged_database(database_path);
        if (!kept) {
            return HistoryError::database(
                {SQLITE_CANTOPEN, "the unusable library file cannot be moved aside"});
        }
    }
    clear_damage_mark(database_path);
    auto conn = open_database(*database);
    if (!conn && !kept && is_damaged(conn.error())) {
        finding = LibraryFinding::Damaged;
        kept = keep_damaged_database(database_path);
        if (!kept) return std::move(conn).error();
        conn = open_database(*database);
    }
    if (!conn) return std::move(conn).error();

    std::optional<LibraryNotice> notice;
    if (kept) {
        notice = kept_notice(finding, *conn, *kept);
    } else if (images) {
        // New or empty beside images: their rows are lost, the images stay.
        auto told = unlisted_images_told(*conn);
        if (!told) return std::move(told).error();
        if (!*told) notice = LibraryNotice{LibraryNoticeKind::Unlisted, root / "items"};
    }
    if (notice && images) {
        if (auto stored = remember_unlisted_images_told(*conn); !stored) {
            return std::move(stored).error();
        }
    }

    HistoryStore store(root, std::move(*conn));
    store.notice_ = std::move(notice);
    // Leftovers cost disk space only, so a failed sweep leaves them.
    (void)store.sweep_pending_files(now_unix_ms() - kUnfinishedAddAgeMs);
    return store;
}

bool HistoryStore::report_damage(const HistoryError& error) {
    if (!is_damaged(error)) return false;
    // The file is kept aside as it is now: closing must not fold the log in.
    sqlite3_db_config(conn_.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return mark_found_damaged(root_ / "library.db");
}

}  // namespace mv_history::store
