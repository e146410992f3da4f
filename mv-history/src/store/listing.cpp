#include <algorithm>
#include <cmath>

#include "mv-core/src/text/white_space.h"
#include "mv-history/src/store/history_store.h"
#include "mv-history/src/store/listing_sql.h"
#include "mv-history/src/store/search_index.h"
#include "mv-history/src/store/statements.h"

namespace mv_history::store {
namespace {

constexpr std::uint32_t kDefaultLimit = 200;
constexpr std::uint32_t kMaxLimit = 1000;

// The search index's candidates of a text are looked up and sorted when
// they are few: fewer than this, and fewer than the rows a walk of the
// listing's order would check before the page is full, (offset + limit) ×
// rows ÷ candidates. A commoner text is matched while that index is walked,
// which stops once the page is full (handing every candidate over would
// cost more than the walk).
constexpr std::int64_t kMostSortedCandidates = 8000;

// Whether the search index narrows `phrase` down to few enough rows for
// the page that ends at row `page_end`.
HistoryResult<bool> has_few_candidates(sqlite::Connection& db, const std::string& phrase,
                                       std::int64_t page_end) {
    auto rows = query_number(db, "SELECT total FROM capture_totals WHERE id = 0");
    if (!rows) return rows.error();
    // c² < page_end × rows, with c counted no further than it matters.
    const double balance = std::sqrt(double(page_end) * double(std::max<std::int64_t>(*rows, 1)));
    const std::int64_t enough =
        std::min<std::int64_t>(kMostSortedCandidates, static_cast<std::int64_t>(balance));
    auto count = query_number(db,
                              "SELECT COUNT(*) FROM (SELECT rowid FROM captures_search WHERE "
                              "captures_search MATCH ?1 LIMIT ?2)",
                              phrase, enough);
    if (!count) return count.error();
    return *count < enough;
}

}  // namespace

HistoryResult<std::vector<HistoryItem>> HistoryStore::list_items(const HistoryQuery& query) {
    const std::uint32_t limit = query.limit == 0 ? kDefaultLimit : std::min(query.limit, kMaxLimit);
    const std::string_view trimmed = mv_core::text::trim_unicode_space(query.text);
    if (trimmed.size() > kMaxSearchBytes) return HistoryError::too_large();
    const bool has_text = !trimmed.empty();
    std::optional<std::string> phrase =
        has_text ? search_index_query(trimmed) : std::optional<std::string>();
    if (phrase) {
        auto few = has_few_candidates(conn_, *phrase, std::int64_t{query.offset} + limit);
        if (!few) return few.error();
        if (!*few) phrase.reset();
    }

    const TextMatch match = !has_text ? TextMatch::None
                            : phrase  ? TextMatch::Indexed
                                      : TextMatch::Walked;
    auto statement = bound_statement(conn_, listing_sql(query, match), search_pattern(query.text),
                                     query.app.value_or(std::string()), std::int64_t{limit},
                                     std::int64_t{query.offset});
    if (!statement) return HistoryError(statement.error());
    if (query.collection) {
        if (auto bound = statement->bind(5, *query.collection); !bound) {
            return HistoryError(bound.error());
        }
    }
    if (phrase) {
        if (auto bound = statement->bind(6, *phrase); !bound) return HistoryError(bound.error());
    }
    std::vector<HistoryItem> items;
    for (;;) {
        auto row = statement->step();
        if (!row) return HistoryError(row.error());
        if (!*row) return items;
        auto item = read_item_row(*statement);
        if (!item) return item.error();
        items.push_back(std::move(*item));
    }
}

HistoryResult<std::vector<AppCount>> HistoryStore::top_apps() {
    // From the kept counts: a pass over the rows would grow with the library.
    auto statement = conn_.prepare(
        "SELECT app, count FROM app_counts WHERE app <> '' AND count > 0 ORDER BY count DESC, app "
        "LIMIT 30");
    if (!statement) return HistoryError(statement.error());
    std::vector<AppCount> apps;
    for (;;) {
        auto row = statement->step();
        if (!row) return HistoryError(row.error());
        if (!*row) return apps;
        auto app = statement->text(0);
        if (!app) return HistoryError(app.error());
        auto count = statement->integer(1);
        if (!count) return HistoryError(count.error());
        apps.push_back({std::move(*app), *count});
    }
}

}  // namespace mv_history::store
