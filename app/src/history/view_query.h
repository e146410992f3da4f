#pragma once

// The bounds the history view's listing passes to the store, and the
// clock texts of the home view's figures.

#include <cstdint>
#include <string>

#include "mv-core/src/base/local_time.h"
#include "mv-history/src/store/history_query.h"

namespace mirvane_lib::history {

inline constexpr std::uint32_t kDefaultPageLimit = 120;
inline constexpr std::uint32_t kMaxPageLimit = 500;
inline constexpr std::size_t kMaxSearchChars = 200;
inline constexpr std::uint32_t kRecentCount = 8;
inline constexpr std::int64_t kWeekMs = 604'800'000;

// The search cut to 200 characters, an empty app as no app, and the limit
// 120 for 0, else at most 500.
mv_history::store::HistoryQuery bounded_query(const mv_history::store::HistoryQuery& query);
// The eight newest captures, unfiltered.
mv_history::store::HistoryQuery recent_query();
// "YYYY-MM-DD", the year padded to at least four digits.
std::string date_text(const mv_core::LocalTime& time);

}  // namespace mirvane_lib::history
