#pragma once

// A whole collection exported in its own order: a PDF of its captures, or
// a Markdown or web-page gallery packed with the images into a ZIP archive.
// Any worker thread; the history lock is held once, while reading.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/src/exports/export_system.h"
#include "mv-core/src/base/result.h"
#include "mv-history/src/store/history_item.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::exports {

// The most members one export takes, the first in collection order.
inline constexpr std::uint32_t kMaxCollectionMembers = 1000;

// One member as read from the library.
struct CollectionEntry {
    mv_history::store::HistoryItem item;
    std::filesystem::path file;
    std::optional<std::string> text;
};

// `format` is "pdf", "md" or "html" exactly; the answer is the written
// file, else an error key ("collections.empty" for a collection without
// members).
mv_core::Result<WrittenFile, std::string> export_collection(state::AppState& state, std::int64_t id,
                                                            std::string_view format,
                                                            std::string_view path,
                                                            const ExportSystem& system);

}  // namespace mirvane_lib::exports
