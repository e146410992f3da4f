#pragma once

#include <cstdint>
#include <optional>

#include "mv-core/src/config/config.h"

namespace mirvane_lib::settings {

// What an application of new settings does beyond what it always does
// (write the file, swap the settings, refresh the service, the main window
// and the tray), found by comparing the settings in force with the new ones.
struct SettingsChanges {
    // The language setting differs as text ("system" against "en" counts).
    bool language = false;
    // One of the nine hot-key texts differs: set against unset, or any
    // difference of letters or spacing.
    bool hotkeys = false;
    // The new history limit, when it differs and is not 0 (unlimited).
    std::optional<std::uint32_t> retention_limit;

    friend bool operator==(const SettingsChanges&, const SettingsChanges&) = default;
};

SettingsChanges changes_between(const mv_core::config::Config& old_settings,
                                const mv_core::config::Config& new_settings);

// Whether the launch-at-startup entry must be switched: the registry's
// state decides, not the old settings, so a moved program is entered again.
constexpr bool autostart_switch_needed(bool wanted, bool registered) {
    return wanted != registered;
}

}  // namespace mirvane_lib::settings
