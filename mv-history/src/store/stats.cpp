#include "mv-history/src/store/history_store.h"
#include "mv-history/src/store/statements.h"

namespace mv_history::store {

HistoryResult<HistoryStats> HistoryStore::stats(std::string_view today,
                                                std::int64_t week_start_ms) {
    HistoryStats stats;
    // The date is not escaped: it is the caller's own YYYY-MM-DD.
    const std::string today_pattern = std::string(today) + "%";
    const HistoryResult<std::int64_t> counts[] = {
        query_number(conn_, "SELECT COUNT(*) FROM captures"),
        query_number(conn_, "SELECT COUNT(*) FROM captures WHERE local_time LIKE ?1",
                     today_pattern),
        query_number(conn_, "SELECT COUNT(*) FROM captures WHERE created_ms >= ?1", week_start_ms),
        query_number(conn_, "SELECT COUNT(*) FROM captures WHERE favorite = 1"),
        query_number(conn_, "SELECT IFNULL(SUM(bytes), 0) FROM captures"),
        query_number(conn_, "SELECT IFNULL(SUM(pinned), 0) FROM captures"),
        query_number(conn_, "SELECT IFNULL(SUM(copied), 0) FROM captures"),
    };
    std::int64_t* const fields[] = {&stats.total, &stats.today, &stats.week,  &stats.favorites,
                                    &stats.bytes, &stats.pins,  &stats.copies};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (!counts[i]) return counts[i].error();
        *fields[i] = *counts[i];
    }
    auto apps = top_apps();
    if (!apps) return apps.error();
    if (apps->size() > 3) apps->resize(3);
    stats.top_apps = std::move(*apps);

    auto statement = conn_.prepare(
        "SELECT DISTINCT substr(local_time, 1, 10) d FROM captures ORDER BY d DESC LIMIT 400");
    if (!statement) return HistoryError(statement.error());
    std::vector<std::string> days;
    for (;;) {
        auto row = statement->step();
        if (!row) return HistoryError(row.error());
        if (!*row) break;
        auto day = statement->text(0);
        if (!day) return HistoryError(day.error());
        days.push_back(std::move(*day));
    }
    stats.streak_days = streak_days(days, today);
    return stats;
}

}  // namespace mv_history::store
