/*
 * Shapes the queries and the date text that the view commands hand to the store, without touching
 * the store itself.
 */
#include "app/src/history/view_query.h"

#include <algorithm>
#include <cstdio>

#include "mv-history/src/store/library_records.h"

namespace mirvane_lib::history {

mv_history::store::HistoryQuery bounded_query(const mv_history::store::HistoryQuery& query) {
    // Starting from a full copy lets the favourites flag, the collection and the offset pass
    // through unchanged.
    mv_history::store::HistoryQuery bounded = query;
    bounded.text = std::string(mv_history::store::cut_chars(query.text, kMaxSearchChars));
    if (bounded.app && bounded.app->empty()) bounded.app.reset();
    bounded.limit = query.limit == 0 ? kDefaultPageLimit : std::min(query.limit, kMaxPageLimit);
    return bounded;
}

mv_history::store::HistoryQuery recent_query() {
    mv_history::store::HistoryQuery query;
    query.limit = kRecentCount;
    return query;
}

std::string date_text(const mv_core::LocalTime& time) {
    char text[16];
    // Zero padding keeps the width fixed: 7 March 2024 gives "2024-03-07".
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned{time.year}, unsigned{time.month},
                  unsigned{time.day});
    return text;
}

}  // namespace mirvane_lib::history
