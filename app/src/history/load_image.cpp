/*
 * Loads a stored capture by carrying its row and path out of with_history and then working on the
 * file alone, so a slow disk or a large picture holds up no other library command. The caller gets
 * the row, pixels and raw bytes together, or one error string.
 */
#include "app/src/history/load_image.h"

#include <filesystem>
#include <utility>

#include "app/src/state/error_key.h"
#include "app/src/state/history_access.h"
#include "mv-core/src/files/file_io.h"
#include "mv-core/src/image/png/decode.h"

namespace mirvane_lib::history {

mv_core::Result<LoadedImage, std::string> load_history_image(state::AppState& state,
                                                             std::int64_t id) {
    using mv_history::store::HistoryError;
    using mv_history::store::HistoryItem;
    using mv_history::store::HistoryResult;
    using mv_history::store::HistoryStore;
    // The lambda can return only one value, so this bundles the row with its path.
    struct Row {
        HistoryItem item;
        std::filesystem::path file;
    };
    auto row = state::with_history(state, [id](HistoryStore& store) -> HistoryResult<Row> {
        auto item = store.get_item(id);
        if (!item) return std::move(item).error();
        auto file = store.item_file_path(*item);
        if (!file) return HistoryError::not_found();
        return Row{std::move(*item), std::move(*file)};
    });
    if (!row) return std::move(row).error();

    auto bytes = mv_core::files::read_file(row->file);
    if (!bytes) return std::string("error.history");
    std::vector<std::uint8_t> png(bytes->begin(), bytes->end());
    // Decoding reads from png, so it has to come before the return moves those bytes into the
    // result.
    auto image = mv_core::image::png::decode_png(png, mv_core::image::png::kDecodeLimitPixels);
    if (!image) return state::error_key(std::move(image).error());
    return LoadedImage{std::move(row->item), std::move(*image), std::move(png)};
}

}  // namespace mirvane_lib::history
