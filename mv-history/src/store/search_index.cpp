/*
 * Maintains a full-text index beside the captures table and builds the query text to search it. On
 * first use the index is created and filled from the stored rows; after that, triggers on captures
 * carry each insert, delete and relevant update into it. Index rows share their rowid with the
 * capture's id, which ties a match back to its row. The column list and the value list are shared
 * by the triggers and the first fill, so both index the same texts.
 */
#include "mv-history/src/store/search_index.h"

#include "mv-core/src/text/utf8.h"

namespace mv_history::store {
namespace {

// Contentless: the rows keep the only copy of the texts. The deletions hand
// the index the values it was given, which the triggers read from the row.
constexpr const char* kCreateIndex =
    "CREATE VIRTUAL TABLE captures_search USING fts5(app, title, tags, saved_path, local_time, "
    "source, ocr_text, size, content='', tokenize='trigram case_sensitive 0')";

// The order must match MV_SEARCH_VALUES, since the inserts pair the two lists by position.
#define MV_SEARCH_COLUMNS "app, title, tags, saved_path, local_time, source, ocr_text, size"
// `row` is a string literal that is pasted before each column: "new" gives new.app, new.title and
// so on. The last value is built from two columns, so a width of 1920 and a height of 1080 are
// indexed as 1920x1080.
#define MV_SEARCH_VALUES(row)                                                             \
    row ".app, " row ".title, " row ".tags, " row ".saved_path, " row ".local_time, " row \
        ".source, " row ".ocr_text, CAST(" row ".width AS TEXT) || 'x' || CAST(" row      \
        ".height "                                                                        \
        "AS TEXT)"

// An update first takes out the old values and then adds the new ones under the same id. It fires
// only for columns that feed the index, so a change to another column, such as a counter, costs no
// index work.
constexpr const char* kTriggers =
    "CREATE TRIGGER IF NOT EXISTS captures_search_insert AFTER INSERT ON captures BEGIN "
    "INSERT INTO captures_search(rowid, " MV_SEARCH_COLUMNS ") VALUES (new.id, " MV_SEARCH_VALUES(
        "new") "); END;"
    "CREATE TRIGGER IF NOT EXISTS captures_search_delete AFTER DELETE ON captures BEGIN "
    "INSERT INTO captures_search(captures_search, rowid, " MV_SEARCH_COLUMNS
    ") VALUES ('delete', old.id, " MV_SEARCH_VALUES("old") "); END;"
    "CREATE TRIGGER IF NOT EXISTS captures_search_update AFTER UPDATE OF app, title, tags, "
    "saved_path, local_time, source, ocr_text, width, height ON captures BEGIN "
    "INSERT INTO captures_search(captures_search, rowid, " MV_SEARCH_COLUMNS
    ") VALUES ('delete', old.id, " MV_SEARCH_VALUES("old") "); "
    "INSERT INTO captures_search(rowid, " MV_SEARCH_COLUMNS ") VALUES (new.id, " MV_SEARCH_VALUES(
        "new") "); END;";

constexpr const char* kFill = "INSERT INTO captures_search(rowid, " MV_SEARCH_COLUMNS
                              ") SELECT id, " MV_SEARCH_VALUES("captures") " FROM captures";

#undef MV_SEARCH_VALUES
#undef MV_SEARCH_COLUMNS

// The trigram index answers texts of three characters and more.
constexpr std::size_t kShortestIndexed = 3;

}  // namespace

sqlite::DbStatus ensure_search_index(sqlite::Connection& db) {
    auto present = sqlite::query_integer(
        db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'captures_search'");
    if (!present) return present.error();
    // An existing index is not filled again, which would enter each row twice; only missing
    // triggers are added.
    if (*present > 0) return db.execute(kTriggers);

    // A failure in any step below returns before the commit.
    auto transaction = sqlite::Transaction::begin(db);
    if (!transaction) return transaction.error();
    if (auto made = db.execute(kCreateIndex); !made) return made;
    if (auto filled = db.execute(kFill); !filled) return filled;
    if (auto made = db.execute(kTriggers); !made) return made;
    return transaction->commit();
}

std::optional<std::string> search_index_query(std::string_view trimmed) {
    if (trimmed.find('\0') != std::string_view::npos) return std::nullopt;
    // Counts characters, not bytes: two letters of two bytes each are four bytes but still too
    // short.
    if (mv_core::text::count_chars(trimmed) < kShortestIndexed) return std::nullopt;
    // One phrase: inside double quotes every character is literal, a
    // double quote itself is written twice.
    std::string query = "\"";
    // For example, the five characters 5" tv become "5"" tv" with the outer quotes included.
    for (const char c : trimmed) {
        if (c == '"') query += '"';
        query += c;
    }
    query += '"';
    return query;
}

sqlite::DbStatus compact_search_index(sqlite::Connection& db) {
    return db.execute("INSERT INTO captures_search(captures_search) VALUES ('optimize')");
}

}  // namespace mv_history::store
