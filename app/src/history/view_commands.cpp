// The history view's page of captures and the home view's figures.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/src/commands/args.h"
#include "app/src/history/context.h"
#include "app/src/history/page_json.h"
#include "app/src/history/view_query.h"
#include "app/src/state/history_access.h"

namespace mirvane_lib::history {
namespace {

using mv_core::json::OrderedTree;
using mv_history::store::AppCount;
using mv_history::store::HistoryCollection;
using mv_history::store::HistoryItem;
using mv_history::store::HistoryQuery;
using mv_history::store::HistoryResult;
using mv_history::store::HistoryStats;
using mv_history::store::HistoryStore;
using shell::host::CommandCall;

// What one visit to the store yields for the history view. Gathering it in one value lets the JSON
// be built after the store callback has returned.
struct Page {
    std::vector<HistoryItem> items;
    std::vector<AppCount> apps;
    std::vector<HistoryCollection> collections;
};

// Answers one page of captures with the application counts, the collections and the enabled flag.
// The argument is parsed and bounded before the store is touched, so a malformed query costs no
// store access.
CommandAnswer history_list(const Context& context, const CommandCall& call) {
    auto query =
        commands::read_command_arg<HistoryQuery>(call.args, call.name, "query", read_history_query);
    if (!query) return std::move(query).error();
    const HistoryQuery bounded = bounded_query(*query);

    // The first call that fails leaves the callback with its error, so the caller gets a complete
    // page or an error, never a page with parts left out.
    auto page = state::with_history(context.state, [&](HistoryStore& store) -> HistoryResult<Page> {
        Page out;
        auto items = store.list_items(bounded);
        if (!items) return std::move(items).error();
        out.items = std::move(*items);
        // Takes no query, so the counts do not follow the filters applied to the items.
        auto apps = store.top_apps();
        if (!apps) return std::move(apps).error();
        out.apps = std::move(*apps);
        auto collections = store.list_collections();
        if (!collections) return std::move(collections).error();
        out.collections = std::move(*collections);
        return out;
    });
    if (!page) return std::move(page).error();

    // Placed after the error return, so a listing that failed does not count as having opened the
    // history.
    context.mark_onboarding(&mv_core::config::Onboarding::opened_history);
    // Only reported to the view: the listing above does not depend on this flag.
    const bool enabled = context.config_snapshot().history.enabled;

    OrderedTree answer = OrderedTree::object();
    write_item_list(answer, "items", page->items);
    write_app_counts(answer, "apps", page->apps);
    OrderedTree collections = OrderedTree::array();
    for (const HistoryCollection& collection : page->collections) {
        collections.push_back(collection_json(collection));
    }
    answer["collections"] = std::move(collections);
    answer["enabled"] = enabled;
    return answer;
}

// Answers the home view's figures together with its short list of recent captures.
CommandAnswer history_stats(const Context& context, const CommandCall&) {
    // Both clocks are read before any lock is taken.
    const std::string today = date_text(context.local_now());
    // A sliding window of seven days, not a calendar week: with the clock at 1,000,000,000 ms it
    // starts at 395,200,000. The day, by contrast, is passed as local date text.
    const std::int64_t week_start = context.now_ms() - kWeekMs;

    // Joins both results so that one store callback can return them; if either call fails, neither
    // is shown.
    struct Figures {
        HistoryStats stats;
        std::vector<HistoryItem> recent;
    };
    auto figures =
        state::with_history(context.state, [&](HistoryStore& store) -> HistoryResult<Figures> {
            Figures out;
            auto stats = store.stats(today, week_start);
            if (!stats) return std::move(stats).error();
            out.stats = std::move(*stats);
            // Uses the fixed query directly, since its limit is a constant and needs no bounding.
            auto recent = store.list_items(recent_query());
            if (!recent) return std::move(recent).error();
            out.recent = std::move(*recent);
            return out;
        });
    if (!figures) return std::move(figures).error();

    OrderedTree answer = OrderedTree::object();
    answer["stats"] = stats_json(figures->stats);
    write_item_list(answer, "recent", figures->recent);
    return answer;
}

}  // namespace

// Both commands are registered for the task pool and work on the same shared, const context.
void add_view_commands(commands::Services& services,
                       const std::shared_ptr<const Context>& context) {
    const commands::SharedCommand<Context> table[] = {
        {{"history_list", commands::kTaskPool}, history_list},
        {{"history_stats", commands::kTaskPool}, history_stats},
    };
    commands::add_all<Context>(services, context, table);
}

}  // namespace mirvane_lib::history
