#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/src/settings/commands.h"
#include "app/src/win/app/app.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/config/config.h"

namespace mirvane_lib::win::settings {

// Makes `settings` the settings in force on the running program (see
// settings::apply_settings): the Run value, config.json, the locale and pin
// labels, the history limit, the capture service, the hot keys, the main
// window, the tray and "config:changed" to the pages. The error is the
// display text of what stopped it. Any thread; a task worker may wait up to
// 5 s for the hot keys.
mv_core::Status<std::string> apply_config(const app::AppHandle& app,
                                          mv_core::config::Config settings);

// The thread body that enforces a lowered history limit (not 0); it owns
// its handle clone.
void prune_history_thread_main(app::AppHandle app, std::uint32_t keep) noexcept;

// Has the capture service drop every global hot key while the settings
// view records a combination. The kept reports stay as they were, so the
// pages go on showing the last real registration. Waits at most 5 s.
void suspend_hotkeys(const app::AppHandle& app);

// The settings commands' work on the program; weak, since the page host
// that keeps the commands belongs to the program.
mirvane_lib::settings::SettingsCommandHooks settings_command_hooks(std::weak_ptr<app::App> app);

}  // namespace mirvane_lib::win::settings
