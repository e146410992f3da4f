#include "app/src/win/app/app.h"

#include "app/src/win/app/service_events.h"

namespace mirvane_lib::win::app {

App::App() = default;

App::~App() {
    // The background work and the events' ports reach into the state; the
    // shell goes before the view: its frames still call into the view.
    background_.finish();
    service_events_.reset();
    state_.reset();
    shell_.reset();
    view_.reset();
    if (host_) host_->stop();
}

void App::set_service_events(std::unique_ptr<ServiceEvents> events) {
    service_events_ = std::move(events);
}

}  // namespace mirvane_lib::win::app
