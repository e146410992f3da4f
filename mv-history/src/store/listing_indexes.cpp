#include "mv-history/src/store/listing_indexes.h"

namespace mv_history::store {
namespace {

// Newest first within an application, and the same over favourites only
// (partial indexes: favourites are few, so they cost little to keep).
// A collection is walked in its own order.
constexpr const char* kIndexes = R"sql(
CREATE INDEX IF NOT EXISTS idx_captures_app_order ON captures (app, created_ms DESC, id DESC);
CREATE INDEX IF NOT EXISTS idx_captures_favorite_order ON captures (created_ms DESC, id DESC)
    WHERE favorite = 1;
CREATE INDEX IF NOT EXISTS idx_captures_favorite_app_order
    ON captures (app, created_ms DESC, id DESC) WHERE favorite = 1;
CREATE INDEX IF NOT EXISTS idx_collection_items_order
    ON collection_items (collection_id, position, capture_id);
)sql";

// Served by the indexes above, the order index or the kept counts; each
// would only slow down every insert.
constexpr const char* kReplaced = R"sql(
DROP INDEX IF EXISTS idx_captures_created;
DROP INDEX IF EXISTS idx_captures_app;
DROP INDEX IF EXISTS idx_captures_figures;
)sql";

}  // namespace

sqlite::DbStatus ensure_listing_indexes(sqlite::Connection& db) {
    auto transaction = sqlite::Transaction::begin(db);
    if (!transaction) return transaction.error();
    if (auto made = db.execute(kIndexes); !made) return made;
    if (auto dropped = db.execute(kReplaced); !dropped) return dropped;
    return transaction->commit();
}

}  // namespace mv_history::store
