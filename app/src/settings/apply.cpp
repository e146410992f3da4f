#include "app/src/settings/apply.h"

#include <mutex>
#include <shared_mutex>
#include <utility>

#include "app/src/page_windows/window_options.h"
#include "app/src/settings/changes.h"
#include "app/src/tray/menu.h"
#include "mv-core/src/locale/locale.h"
#include "mv-core/src/log/facade.h"

namespace mirvane_lib::settings {

namespace {

using mv_core::config::Config;

constexpr char kTrayLogTarget[] = "mirvane_lib::tray";

// Applications run one at a time from their look at the old settings to
// the service's new record, so that a second one runs wholly before or
// after. Taken before the settings lock, never while holding it, and never
// across a wait for the main thread. One program state lives per process.
std::mutex g_apply_mutex;

mv_core::Status<std::string> switch_autostart(const Config& settings, const ApplyHooks& hooks) {
    const bool registered = hooks.autostart_enabled ? hooks.autostart_enabled() : false;
    const bool wanted = settings.general.launch_at_startup;
    if (!autostart_switch_needed(wanted, registered) || !hooks.set_autostart) return {};
    if (auto set = hooks.set_autostart(wanted); !set) return set.error().display();
    return {};
}

// Writes the file and swaps the settings under one hold of the write lock,
// with the `state` section in force at that moment: a capture may have
// recorded its region since the caller looked, and that must survive in
// memory and on disk.
mv_core::Status<std::string> write_and_swap(state::AppState& state, Config& settings) {
    std::unique_lock lock(state.config_lock);
    settings.state = state.config.state;
    if (auto saved = Config::save(state.config_path, settings); !saved) {
        return saved.error().display();
    }
    state.config = settings.clone();
    return {};
}

void load_language(state::AppState& state, const Config& settings, const ApplyHooks& hooks) {
    const std::uint16_t ui_language = hooks.ui_language ? hooks.ui_language() : 0;
    const std::string code =
        mv_core::locale::resolve_language(settings.general.language, ui_language);
    mv_core::locale::Locale locale = mv_core::locale::Locale::load(code);
    {
        std::unique_lock lock(state.locale_lock);
        state.locale = std::move(locale);
    }
    if (hooks.refresh_pin_labels) hooks.refresh_pin_labels();
}

// The open page windows take the new settings; a window that is closed (the
// main window to the tray) is not made again for this. The editor's title
// bar follows the theme as the main window's does.
void refresh_page_windows(state::AppState& state, shell::Shell& shell) {
    const Config settings = state.config_snapshot();
    const auto theme = page_windows::theme_from_setting(settings.general.theme);
    const std::string main_label(page_windows::kMainLabel);
    if (shell.has_frame(main_label)) {
        (void)shell.set_taskbar_button(main_label, settings.general.show_in_taskbar);
        (void)shell.set_always_on_top(main_label, settings.general.always_on_top);
        (void)shell.set_theme(main_label, theme);
    }
    const std::string editor_label(page_windows::kEditorLabel);
    if (shell.has_frame(editor_label)) (void)shell.set_theme(editor_label, theme);
}

void refresh_tray(state::AppState& state, shell::Shell& shell, const ApplyHooks& hooks) {
    const std::string id(tray::kTrayId);
    if (!shell.has_tray(id)) return;
    if (hooks.build_tray_menu) {
        auto menu = hooks.build_tray_menu();
        if (menu) {
            (void)shell.set_tray_menu(id, std::move(menu).value());
        } else {
            mv_core::log::log_warn(
                kTrayLogTarget, mv_core::log::format_text("tray menu: {}", menu.error().display()));
        }
    }
    (void)shell.set_tray_tooltip(id, state.t("tray.tooltip"));
}

}  // namespace

mv_core::Status<std::string> apply_settings(state::AppState& state, Config new_settings,
                                            const ApplyHooks& hooks) {
    Config settings = Config::normalize(std::move(new_settings));
    SettingsChanges changes;
    {
        std::lock_guard apply(g_apply_mutex);
        const Config old_settings = state.config_snapshot();
        settings.state = old_settings.state;
        changes = changes_between(old_settings, settings);

        if (auto switched = switch_autostart(settings, hooks); !switched) return switched;
        if (auto swapped = write_and_swap(state, settings); !swapped) return swapped;

        if (changes.language) load_language(state, settings, hooks);
        if (changes.retention_limit && hooks.start_retention) {
            hooks.start_retention(*changes.retention_limit);
        }
        // Built from the settings and locale now in force.
        if (hooks.replace_service_settings) {
            hooks.replace_service_settings(state.service_settings());
        }
    }

    if (changes.hotkeys && hooks.register_hotkeys) hooks.register_hotkeys();
    if (hooks.shell) {
        refresh_page_windows(state, *hooks.shell);
        refresh_tray(state, *hooks.shell, hooks);
    }
    if (hooks.emit) hooks.emit(kConfigChangedEvent, mv_core::json::OrderedTree());
    return {};
}

}  // namespace mirvane_lib::settings
