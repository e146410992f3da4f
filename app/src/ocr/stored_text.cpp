/*
 * Guards the writing of recognised text with the privacy setting. The setting is checked before
 * the library is entered, so with it off the history is not touched.
 */
#include "app/src/ocr/stored_text.h"

#include "app/src/state/app_state.h"
#include "app/src/state/history_access.h"

namespace mirvane_lib::ocr {

mv_core::Status<std::string> store_text_if_allowed(state::AppState& state, std::int64_t id,
                                                   std::string_view text) {
    if (!state.config_snapshot().privacy.store_text) return {};
    return state::with_history(state, [&](mv_history::store::HistoryStore& store) {
        return store.set_ocr_text(id, text);
    });
}

}  // namespace mirvane_lib::ocr
