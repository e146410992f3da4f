/*
 * Fills a services record from the application state, so that commands read the program through
 * functions and not through the state itself. Folders and the program's path are copied once here,
 * while the function members go back to the state at each call. Members not set here, such as
 * start_capture and the monitor list, keep their defaults until something else fills them.
 */
#include "app/src/commands/state_services.h"

#include <mutex>
#include <shared_mutex>

#include "app/src/commands/record_lookups.h"
#include "app/src/state/app_state.h"

namespace mirvane_lib::commands {

Services state_services(state::AppState& state) {
    Services services;
    services.config_path = state.config_path;
    services.log_dir = state.log_dir;
    services.library_dir = state.library_dir;
    services.default_save_dir = state.default_save_dir;
    services.exe_path = state.exe_path;

    // The lambdas hold this bare pointer, so the state must outlive the returned record and every
    // copy of it.
    state::AppState* s = &state;
    services.config_snapshot = [s] { return s->config_snapshot(); };
    services.update_config =
        [s](const std::function<bool(mv_core::config::Config&)>& change) -> mv_core::Status<> {
        std::unique_lock lock(s->config_lock);
        if (!change(s->config)) return {};
        // The new settings stay in memory even when this save fails; the failure reaches the
        // caller as the status.
        return mv_core::config::Config::save(s->config_path, s->config);
    };
    services.output_folder = [s] { return s->output_folder(); };
    services.hotkey_reports = [s] {
        std::lock_guard lock(s->hotkey_status_lock);
        // Returned by value, so the copy is complete before the guard lets go of the lock.
        return s->hotkey_status;
    };
    services.locale_code = [s] {
        std::shared_lock lock(s->locale_lock);
        return s->locale.code();
    };
    services.open_pins = [s] { return open_pins(*s); };
    services.last_capture_result = [s] { return last_capture_result(*s); };
    services.last_capture_summary = [s] { return last_capture_summary(*s); };
    services.capture_saved_path = [s](std::uint64_t id) { return capture_saved_path(*s, id); };
    services.capture_png = [s](std::uint64_t id) { return capture_png(*s, id); };
    services.gif_bytes = [s](std::uint64_t id) { return gif_bytes(*s, id); };
    services.gif_result = [s](std::uint64_t id) { return gif_result(*s, id); };
    services.step_png = [s](std::uint64_t uid) { return step_png(*s, uid); };
    services.history_file = [s](std::int64_t id, std::string_view name) {
        return history_file(*s, id, name);
    };
    return services;
}

}  // namespace mirvane_lib::commands
