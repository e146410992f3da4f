/*
 * Moves capture service events off the service thread in two stages: an ordered thread takes them
 * in turn and starts a handler for each, which locks the app and passes the event to the shared
 * post-processing code. If the app is already gone, the event is dropped.
 */
#include "app/src/win/app/service_events.h"

#include "app/src/win/postprocess/system.h"

namespace mirvane_lib::win::app {

ServiceEvents::ServiceEvents(const AppHandle& app)
    : app_(app),
      state_(app->state()),
      system_(win::postprocess::event_system(app)),
      handlers_("service event"),
      events_("service events") {}

void ServiceEvents::deliver(mv_core::capture_service::ServiceEvent event) {
    // std::function wants a copyable callable; the event owns its capture.
    auto held = std::make_shared<mv_core::capture_service::ServiceEvent>(std::move(event));
    events_.post([this, held] {
        handlers_.run([this, held] {
            // The app outlives the handling, as the ports expect.
            if (const AppHandle app = app_.lock()) handle(std::move(*held));
        });
    });
}

void ServiceEvents::finish() noexcept {
    // The ordered thread must drain first, because its tasks still start handlers; only then can
    // the handlers be joined.
    events_.finish();
    handlers_.finish();
}

void ServiceEvents::handle(mv_core::capture_service::ServiceEvent event) const {
    mirvane_lib::postprocess::handle_event(state_, std::move(event), system_);
}

void on_service_event(const AppHandle& app, mv_core::capture_service::ServiceEvent event) {
    if (ServiceEvents* events = app->service_events()) events->deliver(std::move(event));
}

}  // namespace mirvane_lib::win::app
