#pragma once

// The library's figures kept up to date by triggers, so that the statistics
// and the application filter's counts read a few rows rather than walking
// every capture.

#include "mv-history/src/sqlite/connection.h"

namespace mv_history::store {

// Creates the tables of counts and their triggers and, when they are new,
// fills them from the rows already stored (in one transaction, so counts
// never stay half made).
sqlite::DbStatus ensure_kept_counts(sqlite::Connection& db);

}  // namespace mv_history::store
