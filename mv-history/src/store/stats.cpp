#include <algorithm>

#include "mv-history/src/store/history_store.h"
#include "mv-history/src/store/statements.h"

namespace mv_history::store {

namespace {

// True for a text of the form YYYY-MM-DD made of digits and hyphens, which
// LIKE "text%" matches exactly where the first ten characters equal it.
bool is_plain_date(std::string_view today) {
    if (today.size() != 10) return false;
    return std::all_of(today.begin(), today.end(),
                       [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

HistoryResult<std::int64_t> count_today(sqlite::Connection& db, std::string_view today) {
    // The day index answers the plain date; anything else takes the scan.
    if (is_plain_date(today)) {
        return query_number(db,
                            "SELECT COUNT(*) FROM captures WHERE substr(local_time, 1, 10) = ?1",
                            std::string(today));
    }
    // The date is not escaped: it is the caller's own YYYY-MM-DD.
    return query_number(db, "SELECT COUNT(*) FROM captures WHERE local_time LIKE ?1",
                        std::string(today) + "%");
}

// Total, favourites, bytes, pins and copies from the kept sums.
HistoryStatus read_totals(sqlite::Connection& db, HistoryStats& stats) {
    auto statement =
        db.prepare("SELECT total, favorites, bytes, pins, copies FROM capture_totals WHERE id = 0");
    if (!statement) return HistoryError(statement.error());
    auto row = statement->step();
    if (!row) return HistoryError(row.error());
    if (!*row) return HistoryError::database({101, "query returned no rows"});
    std::int64_t* const fields[] = {&stats.total, &stats.favorites, &stats.bytes, &stats.pins,
                                    &stats.copies};
    for (int i = 0; i < 5; ++i) {
        auto value = statement->integer(i);
        if (!value) return HistoryError(value.error());
        *fields[i] = *value;
    }
    return {};
}

}  // namespace

HistoryResult<HistoryStats> HistoryStore::stats(std::string_view today,
                                                std::int64_t week_start_ms) {
    HistoryStats stats;
    if (auto totals = read_totals(conn_, stats); !totals) return totals.error();
    auto today_count = count_today(conn_, today);
    if (!today_count) return today_count.error();
    stats.today = *today_count;
    auto week =
        query_number(conn_, "SELECT COUNT(*) FROM captures WHERE created_ms >= ?1", week_start_ms);
    if (!week) return week.error();
    stats.week = *week;
    auto apps = top_apps();
    if (!apps) return apps.error();
    if (apps->size() > 3) apps->resize(3);
    stats.top_apps = std::move(*apps);

    // The distinct days, newest first, found by one seek of the day index
    // per day: the expression index cannot cover a plain DISTINCT, which
    // would read every row of a library with fewer than 400 days.
    auto statement = conn_.prepare(
        "WITH RECURSIVE days(d) AS (SELECT (SELECT max(substr(local_time, 1, 10)) FROM captures) "
        "UNION ALL SELECT (SELECT max(substr(local_time, 1, 10)) FROM captures WHERE "
        "substr(local_time, 1, 10) < days.d) FROM days WHERE days.d IS NOT NULL) "
        "SELECT d FROM days WHERE d IS NOT NULL LIMIT 400");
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
