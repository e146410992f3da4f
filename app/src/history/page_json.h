#pragma once

// The history and home views' JSON: the listing request they send and the
// captures, applications, collections and figures they are answered with.

#include <span>
#include <string_view>

#include "mv-core/src/json/source.h"
#include "mv-core/src/json/tree.h"
#include "mv-history/src/store/history_item.h"
#include "mv-history/src/store/history_query.h"
#include "mv-history/src/store/library_records.h"

namespace mirvane_lib::history {

// Reads the command argument: every key may be missing, unknown keys are
// skipped; "app" and "collection" take null for absent.
mv_core::json::Read<mv_history::store::HistoryQuery> read_history_query(
    mv_core::json::Source& source);

// Adds `key` to a command's answer object with the items as a JSON array
// (the relative file paths are never written).
void write_item_list(mv_core::json::OrderedTree& answer, std::string_view key,
                     std::span<const mv_history::store::HistoryItem> items);

// Adds `key` to a command's answer object as [{"app", "count"}, …].
void write_app_counts(mv_core::json::OrderedTree& answer, std::string_view key,
                      std::span<const mv_history::store::AppCount> apps);

mv_core::json::OrderedTree collection_json(const mv_history::store::HistoryCollection& collection);
mv_core::json::OrderedTree stats_json(const mv_history::store::HistoryStats& stats);

}  // namespace mirvane_lib::history
