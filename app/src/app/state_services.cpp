/*
 * Builds the services that are backed by the shared state. Fixed paths are copied once, while
 * everything that can change becomes a closure over a pointer to the state, so each call sees the
 * values of that moment. The settings closures deal with the locks here or through the state's own
 * methods; the record closures pass their id on to the look-up functions.
 */
#include "app/src/app/state_services.h"

#include <mutex>
#include <shared_mutex>

#include "app/src/capture/capture_lookups.h"
#include "app/src/gif/gif_lookups.h"
#include "app/src/state/app_state.h"
#include "app/src/state/history_access.h"
#include "app/src/state/open_pins.h"
#include "app/src/steps/session.h"

namespace mirvane_lib::app {

namespace {

void add_settings(commands::Services& services, state::AppState* s) {
    services.config_snapshot = [s] { return s->config_snapshot(); };
    // The lock spans both the change and the save, so two updates cannot mix or reach the file out
    // of order. The callback edits the live settings: returning false reports success without
    // saving, so it must then have left them untouched.
    services.update_config =
        [s](const std::function<bool(mv_core::config::Config&)>& change) -> mv_core::Status<> {
        std::unique_lock lock(s->config_lock);
        if (!change(s->config)) return {};
        return mv_core::config::Config::save(s->config_path, s->config);
    };
    services.output_folder = [s] { return s->output_folder(); };
    services.hotkey_reports = [s] {
        std::lock_guard lock(s->hotkey_status_lock);
        // The lambda returns by value, so the copy is made before the guard lets go.
        return s->hotkey_status;
    };
    services.locale_code = [s] {
        std::shared_lock lock(s->locale_lock);
        return s->locale.code();
    };
}

void add_records(commands::Services& services, state::AppState* s) {
    services.open_pins = [s] { return state::open_pins(*s); };
    services.last_capture_result = [s] { return capture::last_capture_result(*s); };
    services.last_capture_summary = [s] { return capture::last_capture_summary(*s); };
    services.capture_saved_path = [s](std::uint64_t id) {
        return capture::capture_saved_path(*s, id);
    };
    services.capture_png = [s](std::uint64_t id) { return capture::capture_png(*s, id); };
    services.gif_bytes = [s](std::uint64_t id) { return gif::gif_bytes(*s, id); };
    services.gif_result = [s](std::uint64_t id) { return gif::gif_result(*s, id); };
    services.step_png = [s](std::uint64_t uid) { return steps::step_png(*s, uid); };
    services.history_file = [s](std::int64_t id, std::string_view name) {
        // An empty look-up becomes nullopt, whatever the cause; the caller learns only that there
        // is no file.
        auto found = state::with_history_lookup(*s, id, name);
        return found ? std::optional<std::filesystem::path>(std::move(*found)) : std::nullopt;
    };
}

}  // namespace

commands::Services state_services(state::AppState& state) {
    commands::Services services;
    // These are copies, so later changes to the state's paths do not reach services already built.
    services.config_path = state.config_path;
    services.log_dir = state.log_dir;
    services.library_dir = state.library_dir;
    services.default_save_dir = state.default_save_dir;
    services.exe_path = state.exe_path;
    add_settings(services, &state);
    add_records(services, &state);
    return services;
}

}  // namespace mirvane_lib::app
