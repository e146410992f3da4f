#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "mv-core/src/base/result.h"
#include "mv-history/src/store/history_item.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::exports {

// The most ids one export, copy or bug report takes.
inline constexpr std::size_t kMaxExportIds = 500;

// One capture picked in the library, with its stored image.
struct LoadedItem {
    mv_history::store::HistoryItem item;
    std::filesystem::path file;
};

// The rows of `ids` (1 to 500, an id given twice loaded twice), read in one
// hold of the history lock and then ordered oldest first, equal times by
// id. "error.unknown" for no ids, too many, or an id without a row (that
// one logged); the history frame's key for any other failure.
mv_core::Result<std::vector<LoadedItem>, std::string> load_history_items(
    state::AppState& state, std::span<const std::int64_t> ids);

}  // namespace mirvane_lib::exports
