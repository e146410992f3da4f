#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "mv-core/src/json/source.h"
#include "mv-core/src/json/tree.h"

namespace mv_history::store {

// A listing request of the history view.
struct HistoryQuery {
    std::string text;
    std::optional<std::string> app;
    bool favorites_only = false;
    std::optional<std::int64_t> collection;
    std::uint32_t limit = 0;
    std::uint32_t offset = 0;
};

// Reads the command argument: every key may be missing, unknown keys are
// skipped; "app" and "collection" take null for absent.
mv_core::json::Read<HistoryQuery> read_history_query(mv_core::json::Source& source);

// One application with its number of captures.
struct AppCount {
    std::string app;
    std::int64_t count = 0;

    friend bool operator==(const AppCount&, const AppCount&) = default;
};

// Adds `key` to a command's answer object as [{"app", "count"}, …].
void write_app_counts(mv_core::json::OrderedTree& answer, std::string_view key,
                      std::span<const AppCount> apps);

// The LIKE pattern of a search text: "%", the trimmed text with "\" before
// each "%", "_" and "\", then "%".
std::string search_pattern(std::string_view text);

}  // namespace mv_history::store
