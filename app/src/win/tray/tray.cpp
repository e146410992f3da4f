/*
 * Ties the program's tray icon to its actions. create_tray_icon builds the menu and registers two
 * handlers: one maps a menu id to an action such as a capture, a pin command or quitting, the
 * other maps mouse events on the icon according to the tray_click setting. refresh_tray replaces
 * the menu and tooltip on the main thread. The startup check mark and its toggle both read the
 * registry through autostart_enabled, so they agree on the current state.
 */
#include "app/src/win/tray/tray.h"

#include "app/src/tray/menu.h"
#include "app/src/win/app/capture_requests.h"
#include "app/src/win/app/main_window.h"
#include "app/src/win/app/shutdown.h"
#include "app/src/win/settings/apply_config.h"
#include "app/src/win/state/pins.h"
#include "app/src/win/steps/toggle.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/pin/service.h"
#include "mv-core/src/win/system.h"

namespace mirvane_lib::win::tray {

namespace {

using mirvane_lib::tray::IconAction;
using mirvane_lib::tray::kTrayId;
using mirvane_lib::tray::MenuAction;
using mv_core::log::format_text;

constexpr char kLogTarget[] = "mirvane_lib::tray";

// Copies the UTF-8 bytes one by one, since a u8string does not convert to std::string; the path
// does not pass through the system code page.
std::string exe_text(const mirvane_lib::state::AppState& state) {
    const std::u8string text = state.exe_path.u8string();
    return std::string(text.begin(), text.end());
}

// Launch at startup switched to the opposite of what the registry says (not
// the stored setting), applied as any settings change, which also rebuilds
// the menu with the new check mark.
void toggle_startup(const app::AppHandle& app) {
    mirvane_lib::state::AppState& state = app->state();
    mv_core::config::Config settings = state.config_snapshot();
    // With startup on in the registry but off in the stored settings, this gives off: the user
    // sees the check mark and means to remove it. The other settings stay as in the snapshot.
    settings.general.launch_at_startup = !mv_core::win::system::autostart_enabled(exe_text(state));
    if (auto applied = win::settings::apply_config(app, std::move(settings)); !applied) {
        mv_core::log::log_warn(kLogTarget, format_text("toggle startup: {}", applied.error()));
    }
}

}  // namespace

mv_core::Result<mirvane_lib::shell::TrayMenu> build_menu(const app::AppHandle& app) {
    mirvane_lib::state::AppState& state = app->state();
    const bool startup_on = mv_core::win::system::autostart_enabled(exe_text(state));
    auto menu =
        mirvane_lib::shell::TrayMenu::build(mirvane_lib::tray::menu_entries(state, startup_on));
    if (!menu) return std::move(menu).error();
    return std::move(menu).value();
}

mv_core::Status<> create_tray_icon(const app::AppHandle& app) {
    // Built before anything is shown, so a failure here leaves no icon behind.
    auto menu = build_menu(app);
    if (!menu) return std::move(menu).error();
    mirvane_lib::shell::TrayOptions options;
    options.id = std::string(kTrayId);
    options.tooltip = app->state().t("tray.tooltip");
    options.menu = std::move(menu).value();
    // A left click does not open the menu; it reaches on_tray_icon_event, where the tray_click
    // setting decides.
    options.menu_on_left_click = false;
    options.icon = app->identity().icon;
    // Both handlers capture the app handle by value and keep it as long as the tray options that
    // hold them.
    options.on_menu = [app](const std::string& id) { on_tray_menu_event(app, id); };
    options.on_event = [app](const mirvane_lib::shell::TrayEvent& event) {
        on_tray_icon_event(app, event);
    };
    return app->shell().create_tray(std::move(options));
}

void refresh_tray(const app::AppHandle& app) {
    // The menu is built inside the task, so it shows the state at the time the main thread runs
    // it, not at the time of the call.
    const bool posted = app->shell().run_on_main([app] {
        auto menu = build_menu(app);
        // The old menu and tooltip stay in place when the new menu cannot be built.
        if (!menu) {
            mv_core::log::log_warn(kLogTarget,
                                   format_text("tray menu: {}", menu.error().display()));
            return;
        }
        const std::string id(kTrayId);
        (void)app->shell().set_tray_menu(id, std::move(menu).value());
        (void)app->shell().set_tray_tooltip(id, app->state().t("tray.tooltip"));
    });
    if (!posted) mv_core::log::log_warn(kLogTarget, "tray menu: the main loop has ended");
}

void on_tray_menu_event(const app::AppHandle& app, const std::string& id) {
    const auto action = mirvane_lib::tray::menu_action(id);
    // An id that maps to no action is ignored.
    if (!action) return;
    mirvane_lib::state::AppState& state = app->state();
    using Kind = MenuAction::Kind;
    switch (action->kind) {
        case Kind::Capture:
            app::start_capture(app, action->mode, app::HideMain::No);
            break;
        case Kind::DelayedRegion:
            app::start_delayed_capture(app, mv_core::capture_service::CaptureMode(), std::nullopt);
            break;
        case Kind::ToggleSteps:
            win::steps::toggle_recording(app);
            break;
        case Kind::StopGif:
            // Only raises the flag; the menu handler does not wait for the recording to end.
            state.gif_stop->store(true);
            break;
        case Kind::ClosePins:
            win::state::tell_pins(state, {mv_core::pin::PinCommand::CloseAll{}});
            break;
        case Kind::ReleasePins:
            win::state::tell_pins(state, {mv_core::pin::PinCommand::ReleaseAll{}});
            break;
        case Kind::ShowMain:
            app::show_main_window(app, action->route);
            break;
        case Kind::ToggleStartup:
            toggle_startup(app);
            break;
        case Kind::Exit:
            app::quit(app);
            break;
    }
}

void on_tray_icon_event(const app::AppHandle& app, const mirvane_lib::shell::TrayEvent& event) {
    // Read for each event, so a changed setting holds from the next click without making the icon
    // anew.
    const std::string tray_click = app->state().config_snapshot().general.tray_click;
    switch (mirvane_lib::tray::icon_action(event, tray_click)) {
        case IconAction::CaptureRegion:
            app::start_capture(app, mv_core::capture_service::CaptureMode(), app::HideMain::No);
            break;
        case IconAction::ShowMain:
            app::show_main_window(app);
            break;
        case IconAction::None:
            break;
    }
}

}  // namespace mirvane_lib::win::tray
