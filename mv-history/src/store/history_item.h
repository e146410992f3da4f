#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mv-history/src/sqlite/connection.h"
#include "mv-history/src/store/history_error.h"

namespace mv_history::store {

// The select list from which every item is read, in HistoryItem's order.
// The last two columns are computed: whether recognised text is stored, and
// whether an editor document is stored whose base capture still exists.
inline constexpr std::string_view ITEM_COLUMNS =
    "id, created_ms, local_time, width, height, source, app, title, monitor, bytes, sha256, "
    "saved_path, favorite, tags, pinned, copied, file_rel, thumb_rel, ocr_text IS NOT NULL, "
    "(edit_json IS NOT NULL AND edit_base IN (SELECT id FROM captures))";

// One stored capture as the rest of the program sees it.
struct HistoryItem {
    std::int64_t id = 0;
    std::int64_t created_ms = 0;
    std::string local_time;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string source;
    std::string app;
    std::string title;
    std::optional<std::int64_t> monitor;
    std::int64_t bytes = 0;
    std::string sha256;
    std::optional<std::string> saved_path;
    bool favorite = false;
    std::string tags;
    std::int64_t pinned = 0;
    std::int64_t copied = 0;
    std::string file_rel;   // relative to the library root, "/" separators
    std::string thumb_rel;  // likewise
    bool has_text = false;
    bool editable = false;

    friend bool operator==(const HistoryItem&, const HistoryItem&) = default;
};

// Reads the 20 columns of a row selected with ITEM_COLUMNS, stopping at the
// first column whose value its field cannot take (Database).
HistoryResult<HistoryItem> read_item_row(const sqlite::Statement& row);

}  // namespace mv_history::store
