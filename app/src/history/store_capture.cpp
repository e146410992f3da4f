/*
 * Adds a capture and then applies the keep limit to the same store, handing back the result of the
 * add.
 */
#include "app/src/history/store_capture.h"

#include "mv-core/src/log/facade.h"

namespace mirvane_lib::history {

mv_history::store::HistoryResult<mv_history::store::AddCaptureResult> store_and_trim(
    mv_history::store::HistoryStore& store, const mv_core::image::ImageView& image,
    std::span<const std::uint8_t> png, const mv_history::store::NewCapture& capture,
    std::uint32_t keep) {
    auto added = store.add_capture(image, png, capture);
    // Without a new row the limit is not applied, and the store's error goes back unchanged.
    if (!added) return added;
    if (auto trimmed = store.enforce_retention(keep); !trimmed) {
        mv_core::log::log_warn(
            "mirvane_lib::state",
            mv_core::log::format_text("history: retention failed: {}", trimmed.error().display()));
    }
    return added;
}

}  // namespace mirvane_lib::history
