#include <algorithm>

#include "mv-core/src/text/white_space.h"
#include "mv-history/src/store/history_store.h"
#include "mv-history/src/store/search_index.h"
#include "mv-history/src/store/statements.h"

namespace mv_history::store {
namespace {

constexpr std::uint32_t kDefaultLimit = 200;
constexpr std::uint32_t kMaxLimit = 1000;

// The page's text only ever reaches the statement as the bound ?1 (and the
// index's phrase as ?6).
constexpr const char* kTextConditions =
    " AND (app LIKE ?1 ESCAPE '\\' OR title LIKE ?1 ESCAPE '\\' OR tags LIKE ?1 ESCAPE '\\'"
    " OR IFNULL(saved_path,'') LIKE ?1 ESCAPE '\\' OR local_time LIKE ?1 ESCAPE '\\'"
    " OR source LIKE ?1 ESCAPE '\\' OR IFNULL(ocr_text,'') LIKE ?1 ESCAPE '\\'"
    " OR (CAST(width AS TEXT) || 'x' || CAST(height AS TEXT)) LIKE ?1 ESCAPE '\\')";

// The rows the index names as candidates; the LIKE conditions still decide.
constexpr const char* kIndexedRows =
    " AND captures.id IN (SELECT rowid FROM captures_search WHERE captures_search MATCH ?6)";

constexpr const char* kNewestFirst = " ORDER BY created_ms DESC, id DESC";

// The conditions after "WHERE 1=1" that the query asks for.
std::string conditions(const HistoryQuery& query, bool has_text, bool indexed) {
    std::string sql;
    if (indexed) sql += kIndexedRows;
    if (has_text) sql += kTextConditions;
    if (query.app) sql += " AND app = ?2";
    if (query.favorites_only) sql += " AND favorite = 1";
    return sql;
}

std::string list_statement(const HistoryQuery& query, bool has_text, bool indexed) {
    const std::string columns = "SELECT " + std::string(ITEM_COLUMNS) + " FROM captures";
    if (query.collection) {
        return columns +
               " JOIN collection_items ci ON ci.capture_id = captures.id AND ci.collection_id = "
               "?5 WHERE 1=1" +
               conditions(query, has_text, indexed) +
               " ORDER BY ci.position ASC, captures.id ASC LIMIT ?3 OFFSET ?4";
    }
    // The page's ids are picked first, walking the order index without the
    // rows, so a deep offset skips index entries rather than whole rows.
    return columns + " WHERE id IN (SELECT id FROM captures WHERE 1=1" +
           conditions(query, has_text, indexed) + kNewestFirst + " LIMIT ?3 OFFSET ?4)" +
           kNewestFirst;
}

}  // namespace

HistoryResult<std::vector<HistoryItem>> HistoryStore::list_items(const HistoryQuery& query) {
    const std::uint32_t limit = query.limit == 0 ? kDefaultLimit : std::min(query.limit, kMaxLimit);
    const std::string_view trimmed = mv_core::text::trim_unicode_space(query.text);
    if (trimmed.size() > kMaxSearchBytes) return HistoryError::too_large();
    const bool has_text = !trimmed.empty();
    const std::optional<std::string> phrase =
        has_text ? search_index_query(trimmed) : std::optional<std::string>();

    auto statement = bound_statement(conn_, list_statement(query, has_text, phrase.has_value()),
                                     search_pattern(query.text), query.app.value_or(std::string()),
                                     std::int64_t{limit}, std::int64_t{query.offset});
    if (!statement) return HistoryError(statement.error());
    if (query.collection) {
        if (auto bound = statement->bind(5, *query.collection); !bound) {
            return HistoryError(bound.error());
        }
    }
    if (phrase) {
        if (auto bound = statement->bind(6, *phrase); !bound) return HistoryError(bound.error());
    }
    std::vector<HistoryItem> items;
    for (;;) {
        auto row = statement->step();
        if (!row) return HistoryError(row.error());
        if (!*row) return items;
        auto item = read_item_row(*statement);
        if (!item) return item.error();
        items.push_back(std::move(*item));
    }
}

HistoryResult<std::vector<AppCount>> HistoryStore::top_apps() {
    auto statement = conn_.prepare(
        "SELECT app, COUNT(*) c FROM captures WHERE app <> '' GROUP BY app ORDER BY c DESC, app "
        "LIMIT 30");
    if (!statement) return HistoryError(statement.error());
    std::vector<AppCount> apps;
    for (;;) {
        auto row = statement->step();
        if (!row) return HistoryError(row.error());
        if (!*row) return apps;
        auto app = statement->text(0);
        if (!app) return HistoryError(app.error());
        auto count = statement->integer(1);
        if (!count) return HistoryError(count.error());
        apps.push_back({std::move(*app), *count});
    }
}

}  // namespace mv_history::store
