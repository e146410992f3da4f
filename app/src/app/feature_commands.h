#pragma once

// Every feature's commands, registered into one set of services, and the
// page host's routes to them and to the image routes.

#include <functional>
#include <memory>

#include "app/src/capture/capture_system.h"
#include "app/src/commands/services.h"
#include "app/src/exports/export_system.h"
#include "app/src/gif/gif_commands.h"
#include "app/src/history/commands.h"
#include "app/src/settings/commands.h"
#include "app/src/shell/host/host.h"
#include "app/src/steps/recording.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::app {

// What the features' commands need of Windows, beyond the services. A
// member left as it is fails or answers "nothing there"; without a steps
// context the steps commands must not be called.
struct FeatureSystems {
    exports::ExportSystem exports;
    gif::GifCommandSystem gif;
    capture::CaptureSystem capture;  // for the preview card and the editor
    history::HistorySystem history;
    settings::SettingsCommandHooks settings;
    std::shared_ptr<const steps::StepsContext> steps;
};

// The commands that need nothing but the services: starting and revealing
// captures, the settings pages' small commands, gif_info, get_bootstrap and
// diagnostics. The last two read the services as they are at this call.
void add_service_commands(commands::Services& services);

// Every command of the program. The services must be filled first: several
// features copy members of them here. `state` outlives the services.
void add_feature_commands(commands::Services& services, state::AppState& state,
                          FeatureSystems systems);

// The services once the program has made them; null before.
using ServicesSource = std::function<const commands::Services*()>;

// Points the page host's commands and image routes at the services, each
// call looking its command up once. While `services` gives none, every
// command answers commands::kUnavailableKey on the task pool and no image
// is found.
void route_host(shell::host::PageHostOptions& options, ServicesSource services);

}  // namespace mirvane_lib::app
