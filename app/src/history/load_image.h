#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mv-core/src/base/result.h"
#include "mv-core/src/image/image.h"
#include "mv-history/src/store/history_item.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::history {

// A stored capture read back: its row, its decoded pixels and the PNG
// file's bytes as stored.
struct LoadedImage {
    mv_history::store::HistoryItem item;
    mv_core::image::Image image;
    std::vector<std::uint8_t> png;
};

// The capture's row and file path under the history lock, then the file
// read and decoded without it. "error.history" when the file cannot be
// read; the decoder's key ("error.tooLarge", "error.invalidImage") when it
// is no PNG within the pixel limit.
mv_core::Result<LoadedImage, std::string> load_history_image(state::AppState& state,
                                                             std::int64_t id);

}  // namespace mirvane_lib::history
