#include "mv-history/src/store/carry_over.h"

#include <sqlite3.h>

#include <optional>
#include <string>

#include "mv-history/src/store/paths.h"
#include "mv-history/src/store/statements.h"

namespace mv_history::store {
namespace {

constexpr const char* kCaptureColumns =
    "id, created_ms, local_time, width, height, source, app, title, monitor, bytes, sha256, "
    "saved_path, favorite, tags, pinned, copied, ocr_text, edit_base, edit_json, file_rel, "
    "thumb_rel";

// Damage can make every range that touches it fail down to single ids;
// this bounds the work for a badly broken file.
constexpr int kMostAttempts = 200000;

struct Copier {
    sqlite::Connection& db;
    std::string copy_range;  // ?1 to ?2
    int attempts = 0;

    // Copies the rows with ids in [low, high]; a range that fails is split
    // until the readable rows are in.
    void copy(std::int64_t low, std::int64_t high) {
        if (low > high || ++attempts > kMostAttempts) return;
        auto statement = bound_statement(db, copy_range, low, high);
        if (statement && statement->run()) return;
        if (low == high) return;
        const std::int64_t middle = low + (high - low) / 2;
        copy(low, middle);
        copy(middle + 1, high);
    }
};

// The highest id ever handed out, from the sequence or the rows.
std::optional<std::int64_t> highest_id(sqlite::Connection& db) {
    for (const char* sql :
         {"SELECT IFNULL(MAX(seq), 0) FROM kept.sqlite_sequence WHERE name = 'captures'",
          "SELECT IFNULL(MAX(id), 0) FROM kept.captures"}) {
        auto value = sqlite::query_integer(db, sql);
        if (value && *value > 0) return *value;
    }
    return std::nullopt;
}

void copy_tables(sqlite::Connection& db) {
    if (auto highest = highest_id(db)) {
        Copier copier{db, std::string("INSERT OR IGNORE INTO main.captures (") + kCaptureColumns +
                              ") SELECT " + kCaptureColumns +
                              " FROM kept.captures WHERE id BETWEEN ?1 AND ?2"};
        copier.copy(1, *highest);
    }
    // Each on its own: what cannot be read stays behind in the kept file.
    (void)db.execute(
        "INSERT OR IGNORE INTO main.collections (id, name, created_ms, used_ms) "
        "SELECT id, name, created_ms, used_ms FROM kept.collections");
    (void)db.execute(
        "INSERT OR IGNORE INTO main.collection_items (collection_id, capture_id, position) "
        "SELECT collection_id, capture_id, position FROM kept.collection_items "
        "WHERE capture_id IN (SELECT id FROM main.captures) "
        "AND collection_id IN (SELECT id FROM main.collections)");
    (void)db.execute(
        "INSERT INTO main.pending_files (created_ms, file_rel, thumb_rel, started_ms) "
        "SELECT created_ms, file_rel, thumb_rel, started_ms FROM kept.pending_files");
}

}  // namespace

std::uint64_t carry_over_rows(sqlite::Connection& fresh, const std::filesystem::path& kept) {
    const std::optional<std::string> name = utf8_from_path(kept);
    if (!name) return 0;
    // The kept file must stay as it was: no checkpoint folds its log into
    // it when it is detached.
    sqlite3_db_config(fresh.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    auto attach = bound_statement(fresh, "ATTACH DATABASE ?1 AS kept", *name);
    std::uint64_t carried = 0;
    if (attach && attach->run()) {
        copy_tables(fresh);
        auto count = sqlite::query_integer(fresh, "SELECT COUNT(*) FROM main.captures");
        if (count) carried = static_cast<std::uint64_t>(*count);
        (void)fresh.execute("DETACH DATABASE kept");
    }
    sqlite3_db_config(fresh.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return carried;
}

}  // namespace mv_history::store
