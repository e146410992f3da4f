#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// One application with its number of captures.
struct AppCount {
    std::string app;
    std::int64_t count = 0;

    friend bool operator==(const AppCount&, const AppCount&) = default;
};

// The LIKE pattern of a search text: "%", the trimmed text with "\" before
// each "%", "_" and "\", then "%".
std::string search_pattern(std::string_view text);

}  // namespace mv_history::store
