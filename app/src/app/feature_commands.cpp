/*
 * Joins the features to the page host. Registration hands each feature the same services object
 * together with its own part of the Windows hooks, and ends with the commands that need the
 * services alone. Routing is separate from it: the host gets two closures that ask for the
 * services on every call, so it can be set up before they exist.
 */
#include "app/src/app/feature_commands.h"

#include <utility>

#include "app/src/bootstrap/bootstrap_command.h"
#include "app/src/capture/capture_commands.h"
#include "app/src/capture/start_commands.h"
#include "app/src/diagnostics/diagnostics_command.h"
#include "app/src/editor/editor_commands.h"
#include "app/src/exports/export_commands.h"
#include "app/src/gif/info_command.h"
#include "app/src/image_routes/image_routes.h"
#include "app/src/notices/notice_commands.h"
#include "app/src/ocr/ocr_commands.h"
#include "app/src/settings/page_commands.h"
#include "app/src/state/app_state.h"
#include "app/src/steps/commands.h"

namespace mirvane_lib::app {

void add_service_commands(commands::Services& services) {
    capture::add_start_commands(services);
    settings::add_page_commands(services);
    gif::add_info_command(services);
    bootstrap::add_bootstrap_command(services);
    diagnostics::add_diagnostics_command(services);
}

void add_feature_commands(commands::Services& services, state::AppState& state,
                          FeatureSystems systems) {
    exports::add_export_commands(services, state, std::move(systems.exports));
    gif::add_gif_commands(services, state, std::move(systems.gif));
    ocr::add_ocr_commands(services, state);
    // Copied here and moved on the next line, because both features need the capture hooks. With
    // the two calls swapped, this one would receive a moved-from system.
    capture::add_capture_commands(services, state, systems.capture);
    editor::add_editor_commands(services, state, std::move(systems.capture));
    settings::add_settings_commands(services, std::move(systems.settings));
    history::add_history_commands(services, state, std::move(systems.history));
    notices::add_notice_commands(services, state.startup_notices);
    steps::add_steps_commands(services, std::move(systems.steps));
    add_service_commands(services);
}

namespace {

const shell::host::CommandRoute* unavailable_route() {
    // Static, so the returned pointer stays valid after the call and every caller shares one
    // route.
    static const shell::host::CommandRoute route{
        commands::kTaskPool, [](const shell::host::CommandCall&) {
            return shell::host::CommandAnswer(std::string(commands::kUnavailableKey));
        }};
    return &route;
}

}  // namespace

void route_host(shell::host::PageHostOptions& options, ServicesSource services) {
    // Each closure owns a copy of the source and keeps no services pointer between calls. A name
    // that gets the unavailable answer early is therefore looked up properly once the source
    // returns non-null.
    options.find_command = [services](std::string_view name) {
        const commands::Services* found = services();
        return found ? commands::find_command(found->commands, name) : unavailable_route();
    };
    options.serve_image = [services](std::string_view path) {
        const commands::Services* found = services();
        return found ? image_routes::serve_image_request(*found, path) : shell::host::ImageAnswer{};
    };
}

}  // namespace mirvane_lib::app
