#pragma once

// The trigram index of the texts that the history search looks in. It only
// narrows the rows down: every candidate is still checked with the same LIKE
// conditions as without it, so the results are exactly those of a scan.

#include <optional>
#include <string>
#include <string_view>

#include "mv-history/src/sqlite/connection.h"

namespace mv_history::store {

// Creates the index, its triggers and, when it is new, fills it from the
// rows already stored (in one transaction, so a half-filled index never
// stays behind).
sqlite::DbStatus ensure_search_index(sqlite::Connection& db);

// The MATCH text that finds every row with `trimmed` inside one of the
// searched texts (a superset: case is folded beyond ASCII). None when the
// index cannot answer: fewer than three characters, or a NUL character.
std::optional<std::string> search_index_query(std::string_view trimmed);

// Merges the index into one segment, so that texts deleted from rows no
// longer linger in it.
sqlite::DbStatus compact_search_index(sqlite::Connection& db);

}  // namespace mv_history::store
