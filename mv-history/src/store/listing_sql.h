#pragma once

// The one statement that lists a page of the history view.

#include <string>

#include "mv-history/src/store/history_query.h"

namespace mv_history::store {

// How the search text takes part.
enum class TextMatch {
    None,     // no text
    Walked,   // each row checked as the listing's index is walked
    Indexed,  // the search index's few candidates checked, then sorted
};

// Parameters: ?1 the LIKE pattern, ?2 the app, ?3 the limit, ?4 the offset,
// ?5 the collection, ?6 the search index's phrase. The page's ids are
// picked first, walking an index in the listing's order without reading the
// rows, so a deep offset skips index entries rather than whole rows; then
// the page's rows are read in that order.
std::string listing_sql(const HistoryQuery& query, TextMatch match);

}  // namespace mv_history::store
