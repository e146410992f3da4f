/*
 * Supplies the shared settings code with callbacks that act on the running Windows program. A
 * changed configuration enters through the command hooks or apply_config, goes to apply_settings
 * with a freshly built set of callbacks, and reaches the pins, the capture service, the hot keys,
 * the tray and the pages through them. The command hooks hold the program weakly, while the
 * callbacks of one apply run hold it strongly. Here the pin service is used under pins_lock and
 * the capture service under service_lock, and either may be absent.
 */
#include "app/src/win/settings/apply_config.h"

#include <windows.h>

#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "app/src/settings/apply.h"
#include "app/src/settings/retention.h"
#include "app/src/win/app/app.h"
#include "app/src/win/app/main_window.h"
#include "app/src/win/hotkeys/registration.h"
#include "app/src/win/tray/tray.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/hotkey/action.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/capture_service/service.h"
#include "mv-core/src/win/pin/service.h"
#include "mv-core/src/win/system.h"

namespace mirvane_lib::win::settings {

namespace {

constexpr char kLogTarget[] = "mirvane_lib::app";

// Two callbacks keep a bare reference to the state, so the set must not outlive the app.
// apply_config passes it as a temporary, and the clones of `app` inside it hold the program for
// the whole call.
mirvane_lib::settings::ApplyHooks apply_hooks(const app::AppHandle& app) {
    mirvane_lib::state::AppState& state = app->state();
    const std::string exe = mv_core::files::path_text(state.exe_path);
    mirvane_lib::settings::ApplyHooks hooks;
    hooks.autostart_enabled = [exe] { return mv_core::win::system::autostart_enabled(exe); };
    hooks.set_autostart = [exe](bool enable) {
        return mv_core::win::system::set_autostart(enable, exe);
    };
    hooks.ui_language = [] { return static_cast<std::uint16_t>(GetUserDefaultUILanguage()); };
    hooks.refresh_pin_labels = [&state] {
        // The pin service, then the locale (pin_texts reads it).
        std::lock_guard lock(state.pins_lock);
        if (state.pins) state.pins->set_labels(state.pin_texts());
    };
    hooks.start_retention = [app](std::uint32_t keep) {
        // The job carries its own clone of the handle, so the state it prunes stays alive after
        // the apply run has returned.
        app->background().run([app, keep] { prune_history_thread_main(app, keep); });
    };
    hooks.replace_service_settings = [&state](mv_core::capture_service::ServiceSettings record) {
        std::lock_guard lock(state.service_lock);
        // With no service running the record is simply dropped.
        if (state.service) state.service->settings()->replace(std::move(record));
    };
    hooks.register_hotkeys = [app] { (void)win::hotkeys::register_hotkeys(app); };
    if (app->has_shell()) hooks.shell = &app->shell();
    hooks.build_tray_menu = [app] { return win::tray::build_menu(app); };
    hooks.emit = [pages = app::pages_of(app)](std::string_view event,
                                              const mv_core::json::OrderedTree& payload) {
        if (pages.emit) pages.emit(event, payload, std::nullopt);
    };
    return hooks;
}

}  // namespace

mv_core::Status<std::string> apply_config(const app::AppHandle& app,
                                          mv_core::config::Config settings) {
    return mirvane_lib::settings::apply_settings(app->state(), std::move(settings),
                                                 apply_hooks(app));
}

void prune_history_thread_main(app::AppHandle app, std::uint32_t keep) noexcept {
    // An exception that left this noexcept body would end the process, so a failed prune is only
    // logged.
    try {
        mirvane_lib::settings::prune_history(app->state(), keep);
    } catch (const std::exception& error) {
        mv_core::log::log_error(kLogTarget, mv_core::log::format_text("history: {}", error.what()));
    } catch (...) {
        mv_core::log::log_error(kLogTarget, "history: unknown failure");
    }
}

void suspend_hotkeys(const app::AppHandle& app) {
    std::vector<mv_core::hotkey::HotkeyBinding> bindings;
    // One Disabled entry for each known action, so the list replaces the bindings as a whole and
    // leaves no key out.
    for (mv_core::hotkey::HotkeyAction action : mv_core::hotkey::kHotkeyActions) {
        bindings.push_back({action, mv_core::hotkey::HotkeyBinding::Disabled{}});
    }
    mirvane_lib::state::AppState& state = app->state();
    // Held across the registration too, so other users of service_lock wait as long as it takes.
    std::lock_guard lock(state.service_lock);
    if (state.service) (void)state.service->register_hotkeys(std::move(bindings));
}

mirvane_lib::settings::SettingsCommandHooks settings_command_hooks(std::weak_ptr<app::App> app) {
    mirvane_lib::settings::SettingsCommandHooks hooks;
    hooks.apply = [app](mv_core::config::Config settings) -> mv_core::Status<std::string> {
        // The strong handle lives to the end of the call, so the program cannot go away halfway
        // through an apply.
        const app::AppHandle held = app.lock();
        if (!held || !held->has_state()) return std::string("error.unavailable");
        return apply_config(held, std::move(settings));
    };
    hooks.register_hotkeys = [app] {
        if (const app::AppHandle held = app.lock(); held && held->has_state()) {
            (void)win::hotkeys::register_hotkeys(held);
        }
    };
    hooks.suspend_hotkeys = [app] {
        if (const app::AppHandle held = app.lock(); held && held->has_state())
            suspend_hotkeys(held);
    };
    return hooks;
}

}  // namespace mirvane_lib::win::settings
