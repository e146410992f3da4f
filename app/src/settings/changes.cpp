/*
 * Compares two settings documents and reports which follow-up work their differences call for.
 */
#include "app/src/settings/changes.h"

namespace mirvane_lib::settings {

SettingsChanges changes_between(const mv_core::config::Config& old_settings,
                                const mv_core::config::Config& new_settings) {
    SettingsChanges changes;
    changes.language = old_settings.general.language != new_settings.general.language;
    changes.hotkeys = old_settings.hotkeys.texts() != new_settings.hotkeys.texts();
    const std::uint32_t keep = new_settings.history.keep;
    // Going from 500 to 0 leaves the limit empty, so no pruning is requested; 500 to 200 yields
    // 200.
    if (keep != 0 && keep != old_settings.history.keep) changes.retention_limit = keep;
    return changes;
}

}  // namespace mirvane_lib::settings
