/*
 * Keeps running totals of the captures table, and a count per application, inside the database
 * itself. The first call creates and fills both tables; from then on triggers adjust them as part
 * of the statement that changes a capture, so the code that writes captures need not update them.
 */
#include "mv-history/src/store/kept_counts.h"

namespace mv_history::store {
namespace {

// One row (id 0) of sums; one row per application, also the empty one.
constexpr const char* kTables = R"sql(
CREATE TABLE capture_totals (
    id INTEGER PRIMARY KEY CHECK (id = 0),
    total INTEGER NOT NULL,
    favorites INTEGER NOT NULL,
    bytes INTEGER NOT NULL,
    pins INTEGER NOT NULL,
    copies INTEGER NOT NULL
);
CREATE TABLE app_counts (
    app TEXT PRIMARY KEY,
    count INTEGER NOT NULL
) WITHOUT ROWID;
)sql";

// SUM over no rows is NULL, which the NOT NULL columns would refuse; IFNULL lets an empty library
// start at zero.
constexpr const char* kFill = R"sql(
INSERT INTO capture_totals SELECT 0, COUNT(*), IFNULL(SUM(favorite = 1), 0),
    IFNULL(SUM(bytes), 0), IFNULL(SUM(pinned), 0), IFNULL(SUM(copied), 0) FROM captures;
INSERT INTO app_counts SELECT app, COUNT(*) FROM captures GROUP BY app;
)sql";

#define MV_ADD_APP(row)                               \
    "INSERT INTO app_counts(app, count) VALUES (" row \
    ".app, 1) ON CONFLICT(app) DO UPDATE "            \
    "SET count = count + 1;"
// A count of 1 falls to 0 and its row is then deleted, so an application without captures leaves
// no row.
#define MV_DROP_APP(row)                                       \
    "UPDATE app_counts SET count = count - 1 WHERE app = " row \
    ".app;"                                                    \
    "DELETE FROM app_counts WHERE app = " row ".app AND count <= 0;"

// An update takes off the old value and adds the new: a favourite flag going from 0 to 1 turns 4
// favourites into 4 - 0 + 1 = 5. IF NOT EXISTS keeps a trigger already stored, so text edited here
// does not reach existing libraries.
constexpr const char* kTriggers =
    "CREATE TRIGGER IF NOT EXISTS capture_counts_insert AFTER INSERT ON captures BEGIN "
    "UPDATE capture_totals SET total = total + 1, favorites = favorites + (new.favorite = 1), "
    "bytes = bytes + new.bytes, pins = pins + new.pinned, copies = copies + new.copied; " MV_ADD_APP(
        "new") " END;"
    "CREATE TRIGGER IF NOT EXISTS capture_counts_delete AFTER DELETE ON captures BEGIN "
    "UPDATE capture_totals SET total = total - 1, favorites = favorites - (old.favorite = 1), "
    "bytes = bytes - old.bytes, pins = pins - old.pinned, copies = copies - old.copied; " MV_DROP_APP(
        "old") " END;"
    "CREATE TRIGGER IF NOT EXISTS capture_counts_update AFTER UPDATE OF favorite, bytes, pinned, "
    "copied ON captures BEGIN "
    "UPDATE capture_totals SET favorites = favorites - (old.favorite = 1) + (new.favorite = 1), "
    "bytes = bytes - old.bytes + new.bytes, pins = pins - old.pinned + new.pinned, "
    "copies = copies - old.copied + new.copied; END;"
    "CREATE TRIGGER IF NOT EXISTS capture_counts_app AFTER UPDATE OF app ON captures "
    "WHEN old.app IS NOT new.app BEGIN " MV_DROP_APP("old") MV_ADD_APP("new") " END;";

#undef MV_ADD_APP
#undef MV_DROP_APP

}  // namespace

sqlite::DbStatus ensure_kept_counts(sqlite::Connection& db) {
    auto present = sqlite::query_integer(
        db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'capture_totals'");
    if (!present) return present.error();
    // One table stands for both, since they are committed together. Missing triggers are put back,
    // but nothing is recounted.
    if (*present > 0) return db.execute(kTriggers);

    auto transaction = sqlite::Transaction::begin(db);
    if (!transaction) return transaction.error();
    if (auto made = db.execute(kTables); !made) return made;
    if (auto filled = db.execute(kFill); !filled) return filled;
    if (auto made = db.execute(kTriggers); !made) return made;
    return transaction->commit();
}

}  // namespace mv_history::store
