#include "mv-history/src/store/listing_sql.h"

#include "mv-history/src/store/history_item.h"

namespace mv_history::store {
namespace {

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
constexpr const char* kCollectionOrder = " ORDER BY ci.position ASC, ci.capture_id ASC";

// The conditions after the first one that the query asks for.
std::string conditions(const HistoryQuery& query, TextMatch match) {
    std::string sql;
    if (match == TextMatch::Indexed) sql += kIndexedRows;
    if (match != TextMatch::None) sql += kTextConditions;
    if (query.app) sql += " AND app = ?2";
    if (query.favorites_only) sql += " AND favorite = 1";
    return sql;
}

}  // namespace

std::string listing_sql(const HistoryQuery& query, TextMatch match) {
    std::string page;
    if (query.collection) {
        page =
            "SELECT ci.capture_id AS page_id FROM collection_items ci CROSS JOIN captures ON "
            "captures.id = ci.capture_id WHERE ci.collection_id = ?5" +
            conditions(query, match) + kCollectionOrder;
    } else {
        page = "SELECT id AS page_id FROM captures WHERE 1=1" + conditions(query, match) +
               kNewestFirst;
    }
    return "SELECT " + std::string(ITEM_COLUMNS) + " FROM (" + page +
           " LIMIT ?3 OFFSET ?4) AS page CROSS JOIN captures ON captures.id = page.page_id";
}

}  // namespace mv_history::store
