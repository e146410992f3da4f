#pragma once

// Storing a finished capture the way the after-capture pipeline and the
// editor's export both do: the row first, then the keep limit.

#include <cstdint>
#include <span>

#include "mv-core/src/image/image.h"
#include "mv-history/src/store/history_store.h"

namespace mirvane_lib::history {

// Stores the capture, then lets the oldest rows go beyond `keep` (0 keeps
// everything). A failed trim is logged and changes nothing of the answer:
// the row exists, so its id is what the caller links to.
mv_history::store::HistoryResult<mv_history::store::AddCaptureResult> store_and_trim(
    mv_history::store::HistoryStore& store, const mv_core::image::ImageView& image,
    std::span<const std::uint8_t> png, const mv_history::store::NewCapture& capture,
    std::uint32_t keep);

}  // namespace mirvane_lib::history
