#include "mv-history/src/store/history_item.h"

// Copies the column read into its field, or leaves with the reader's error.
#define MV_READ_COLUMN(field, reader, column)             \
    do {                                                  \
        auto value_ = row.reader(column);                 \
        if (!value_) return HistoryError(value_.error()); \
        item.field = std::move(*value_);                  \
    } while (false)

namespace mv_history::store {

HistoryResult<HistoryItem> read_item_row(const sqlite::Statement& row) {
    HistoryItem item;
    MV_READ_COLUMN(id, integer, 0);
    MV_READ_COLUMN(created_ms, integer, 1);
    MV_READ_COLUMN(local_time, text, 2);
    MV_READ_COLUMN(width, unsigned32, 3);
    MV_READ_COLUMN(height, unsigned32, 4);
    MV_READ_COLUMN(source, text, 5);
    MV_READ_COLUMN(app, text, 6);
    MV_READ_COLUMN(title, text, 7);
    MV_READ_COLUMN(monitor, optional_integer, 8);
    MV_READ_COLUMN(bytes, integer, 9);
    MV_READ_COLUMN(sha256, text, 10);
    MV_READ_COLUMN(saved_path, optional_text, 11);
    MV_READ_COLUMN(favorite, integer, 12);
    MV_READ_COLUMN(tags, text, 13);
    MV_READ_COLUMN(pinned, integer, 14);
    MV_READ_COLUMN(copied, integer, 15);
    MV_READ_COLUMN(file_rel, text, 16);
    MV_READ_COLUMN(thumb_rel, text, 17);
    MV_READ_COLUMN(has_text, integer, 18);
    // The editable flag is NULL for a document stored without a base
    // (NULL IN (…) is NULL); that row must not hide the whole library.
    if (row.is_null(19)) {
        item.editable = false;
    } else {
        MV_READ_COLUMN(editable, integer, 19);
    }
    return item;
}

#undef MV_READ_COLUMN

}  // namespace mv_history::store
