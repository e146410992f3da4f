#pragma once

// The indexes from which the history view's every filter and order reads
// its page, walked in the listing's order, so that no page sorts its
// matches.

#include "mv-history/src/sqlite/connection.h"

namespace mv_history::store {

// Creates the listing's indexes and drops those they replace (an existing
// library is brought up to date when it opens).
sqlite::DbStatus ensure_listing_indexes(sqlite::Connection& db);

}  // namespace mv_history::store
