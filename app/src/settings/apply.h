#pragma once

// Making new settings the settings in force, everywhere they are held: the
// launch-at-startup entry, config.json, AppState.config, the locale and the
// pin labels, the history limit, the capture service's settings, the hot
// keys, the main window, the tray and the pages.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/src/shell/shell.h"
#include "app/src/shell/tray_menu.h"
#include "app/src/state/app_state.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/capture_service/records.h"
#include "mv-core/src/config/config.h"
#include "mv-core/src/json/tree.h"

namespace mirvane_lib::settings {

inline constexpr char kConfigChangedEvent[] = "config:changed";

// What the application reaches outside AppState. The Windows side fills it
// from the running program; tests fill it with fakes. A member left empty
// is skipped (no pin service, no capture service, no shell).
struct ApplyHooks {
    // The launch-at-startup entry of the running executable.
    std::function<bool()> autostart_enabled;
    std::function<mv_core::Status<>(bool enable)> set_autostart;
    // The user's interface language, against which "system" is resolved.
    std::function<std::uint16_t()> ui_language;
    // Hands the current pin-menu texts to the pin service, if one runs.
    std::function<void()> refresh_pin_labels;
    // Starts deleting the captures beyond `keep` without waiting for it.
    std::function<void(std::uint32_t keep)> start_retention;
    // Replaces the running capture service's shared settings record.
    std::function<void(mv_core::capture_service::ServiceSettings settings)>
        replace_service_settings;
    // Registers the nine hot keys of the current settings (it may wait).
    std::function<void()> register_hotkeys;
    // The main window and the tray icon.
    shell::Shell* shell = nullptr;
    std::function<mv_core::Result<shell::TrayMenu>()> build_tray_menu;
    // Pushes an event to every page.
    std::function<void(std::string_view event, const mv_core::json::OrderedTree& payload)> emit;
};

// Normalises `new_settings` and makes them the settings in force. The
// `state` section is the program's own: the one in force when the file is
// written is kept, whatever the caller sent. Fails, with the display text
// of the error, only when the launch-at-startup entry cannot be switched
// (then nothing changed) or the file cannot be written (then the entry
// stays switched and the old settings stay in force); every later step is
// best effort. Runs on the caller's thread; the shell carries the window
// and tray steps over to the main thread.
mv_core::Status<std::string> apply_settings(state::AppState& state,
                                            mv_core::config::Config new_settings,
                                            const ApplyHooks& hooks);

}  // namespace mirvane_lib::settings
