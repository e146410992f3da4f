#pragma once

// The editor's two uses of the capture library, each one history operation
// under the library's lock (state/history_access.h).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "mv-core/src/base/result.h"
#include "mv-core/src/image/image.h"
#include "mv-history/src/store/history_store.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::editor {

// Stores an edited image as a new row, then lets the oldest rows go beyond
// `keep` (0 keeps everything). The new row's id, or the library's error key;
// a failed retention is logged and still answers the stored row's id.
mv_core::Result<std::optional<std::int64_t>, std::string> with_history_insert_edited(
    state::AppState& state, const mv_core::image::ImageView& image,
    std::span<const std::uint8_t> png, const mv_history::store::NewCapture& row,
    std::uint32_t keep);

// Records where an edited row's image was saved.
mv_core::Status<std::string> with_history_update_saved_path(state::AppState& state,
                                                            std::int64_t row,
                                                            const std::string& path);

}  // namespace mirvane_lib::editor
