#pragma once

#include <functional>
#include <string>

#include "app/src/commands/services.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/config/config.h"

namespace mirvane_lib::settings {

// What the settings commands do outside themselves; the Windows side fills
// it from the running program, tests with fakes.
struct SettingsCommandHooks {
    // Makes the settings the settings in force (apply_config); the error is
    // the text the page shows after its own "error.config".
    std::function<mv_core::Status<std::string>(mv_core::config::Config settings)> apply;
    // Registers the nine hot keys of the settings in force.
    std::function<void()> register_hotkeys;
    // Switches every global hot key off, keeping the last reports.
    std::function<void()> suspend_hotkeys;
};

// Adds the bodies of save_config, reset_hotkeys and suspend_hotkeys. The
// first two answer the start-up payload, read through a copy of `services`
// as it is now: call this once the other members are filled.
void add_settings_commands(commands::Services& services, SettingsCommandHooks hooks);

}  // namespace mirvane_lib::settings
