/*
 * Connects the page host to the program's services, which cannot be built until the state exists.
 * route_host gives the host a callback around one shared LazyServices; its get() builds the
 * services on the first call that finds the state and returns the same object from then on.
 * feature_systems collects the Windows side of each feature for that build.
 */
#include "app/src/win/app/command_handler.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/src/app/feature_commands.h"
#include "app/src/app/state_services.h"
#include "app/src/ocr/history_text.h"
#include "app/src/win/app/capture_requests.h"
#include "app/src/win/capture/capture_system.h"
#include "app/src/win/commands/system_services.h"
#include "app/src/win/exports/export_system.h"
#include "app/src/win/gif/gif_system.h"
#include "app/src/win/history/system.h"
#include "app/src/win/settings/apply_config.h"
#include "app/src/win/steps/context.h"

namespace mirvane_lib::win::app {

using mirvane_lib::app::add_feature_commands;
using mirvane_lib::app::FeatureSystems;

namespace {

// `services` must already hold the state and system services, because the export and gif systems
// are made from it.
FeatureSystems feature_systems(const AppHandle& app,
                               const mirvane_lib::commands::Services& services) {
    FeatureSystems systems;
    systems.exports =
        win::exports::export_system(app->shell().grants(), app->state().library_dir, services);
    // Captures a plain pointer to the state, so it must not be called once the App has released
    // the state.
    systems.exports.recognise_text = [state = &app->state()](std::int64_t id) {
        auto text = mirvane_lib::ocr::history_text(*state, id, false);
        return text ? std::optional<std::string>(std::move(text->text)) : std::nullopt;
    };
    systems.gif = win::gif::gif_system(app->shell().grants(), services);
    systems.capture = win::capture::app_capture_system(app);
    systems.history = win::history::app_history_system(app->state(), app);
    systems.settings = win::settings::settings_command_hooks(app);
    systems.steps = win::steps::steps_context(app);
    return systems;
}

// The services over the application state, built on the first call that
// finds the state: the host starts before the setup sequence makes it.
class LazyServices {
public:
    explicit LazyServices(std::weak_ptr<App> app) : app_(std::move(app)) {}

    // A null result is not remembered, so the next call tries again. The mutex keeps two early
    // calls from building twice, and the returned pointer stays good as long as this object, since
    // services_ is never reset.
    const mirvane_lib::commands::Services* get() {
        std::lock_guard lock(mutex_);
        if (services_) return &*services_;
        auto app = app_.lock();
        if (!app || !app->has_state()) return nullptr;
        mirvane_lib::commands::Services services = mirvane_lib::app::state_services(app->state());
        win::commands::add_system_services(services);
        // Holds the app weakly, as the services end up inside the app's own host; a request that
        // comes after the app is gone is dropped.
        services.start_capture = [weak = app_](const mv_core::capture_service::CaptureMode& mode) {
            if (auto held = weak.lock()) start_capture(held, mode, HideMain::Yes);
        };
        add_feature_commands(services, app->state(), feature_systems(app, services));
        // Stored only when complete: if a step above throws, services_ stays empty and the next
        // call starts afresh.
        services_ = std::move(services);
        return &*services_;
    }

private:
    std::weak_ptr<App> app_;
    std::mutex mutex_;
    std::optional<mirvane_lib::commands::Services> services_;
};

}  // namespace

void route_host(mirvane_lib::shell::host::PageHostOptions& options, const AppHandle& app) {
    // Weak: the host, which keeps these routes, belongs to the app.
    auto lazy = std::make_shared<LazyServices>(app);
    mirvane_lib::app::route_host(options, [lazy] { return lazy->get(); });
}

}  // namespace mirvane_lib::win::app
