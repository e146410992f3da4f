#include "app/src/win/app/service_events.h"

#include <memory>

#include "app/src/app/threads.h"
#include "app/src/win/postprocess/system.h"

namespace mirvane_lib::app {

ServiceEvents::ServiceEvents(const AppHandle& app)
    : state_(app->state()), system_(postprocess::event_system(app)) {}

void ServiceEvents::handle(mv_core::service::ServiceEvent event) const {
    postprocess::handle_event(state_, std::move(event), system_);
}

void on_service_event(const AppHandle& app, mv_core::service::ServiceEvent event) {
    // std::function wants a copyable callable; the event owns its capture.
    auto held = std::make_shared<mv_core::service::ServiceEvent>(std::move(event));
    ServiceEvents* events = app->service_events();
    if (!events) return;
    run_on_own_thread([app, events, held] { events->handle(std::move(*held)); }, "service event");
}

}  // namespace mirvane_lib::app
