#pragma once

// The records of the library's updates, collections and statistics, and the
// text rules they share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mv-history/src/store/history_error.h"
#include "mv-history/src/store/history_query.h"

namespace mv_history::store {

// Lists of item ids in one call hold at most this many entries.
inline constexpr std::size_t kMaxItemIds = 500;
inline constexpr std::size_t kMaxTagChars = 200;
inline constexpr std::size_t kMaxCollectionNameChars = 80;
inline constexpr std::size_t kMaxOcrChars = 100000;
inline constexpr std::size_t kMaxEditBytes = 4194304;

// Which use counter of a capture to raise.
enum class Counter { Pinned, Copied };

// What clearing the library spares.
enum class ClearScope { SpareFavoritesAndMembers, Everything };

// An editor document and the capture it edits.
struct EditState {
    std::int64_t base = 0;
    std::string doc;

    friend bool operator==(const EditState&, const EditState&) = default;
};

struct HistoryCollection {
    std::int64_t id = 0;
    std::string name;
    std::int64_t created_ms = 0;
    std::int64_t used_ms = 0;
    std::int64_t count = 0;
    std::optional<std::int64_t> cover;  // the member added last

    friend bool operator==(const HistoryCollection&, const HistoryCollection&) = default;
};

struct HistoryStats {
    std::int64_t total = 0;
    std::int64_t today = 0;
    std::int64_t week = 0;
    std::int64_t favorites = 0;
    std::int64_t bytes = 0;
    std::int64_t pins = 0;
    std::int64_t copies = 0;
    std::vector<AppCount> top_apps;
    std::int64_t streak_days = 0;
};

// The first `max_chars` characters (code points) of `text`.
std::string_view cut_chars(std::string_view text, std::size_t max_chars);

// Drops control characters, keeps the first `max_chars` of the rest, then
// trims white space at both ends.
std::string clean_name_text(std::string_view text, std::size_t max_chars);

// The cleaned tag text (possibly empty).
std::string clean_tags(std::string_view tags);
// The cleaned collection name; NotFound when nothing is left.
HistoryResult<std::string> clean_collection_name(std::string_view name);

// The day number of a date "YYYY-MM-DD…" (days since 0000-03-01), or none.
std::optional<std::int64_t> parse_day_number(std::string_view date);
// Consecutive capture days (distinct, newest first) ending today or yesterday.
std::int64_t streak_days(const std::vector<std::string>& days, std::string_view today);

}  // namespace mv_history::store
