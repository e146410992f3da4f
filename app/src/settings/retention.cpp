/*
 * Trims the stored history to a given limit by running the store's retention step through the
 * history accessor.
 */
#include "app/src/settings/retention.h"

#include "app/src/state/history_access.h"

namespace mirvane_lib::settings {

void prune_history(state::AppState& state, std::uint32_t keep) {
    (void)state::with_history(state, [keep](mv_history::store::HistoryStore& store) {
        return store.enforce_retention(keep);
    });
}

}  // namespace mirvane_lib::settings
