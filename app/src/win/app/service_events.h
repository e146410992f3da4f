#pragma once

#include "app/src/postprocess/service_event.h"
#include "app/src/win/app/app.h"
#include "mv-core/src/service/records.h"

namespace mirvane_lib::app {

// The capture service's events with the ports they reach, assembled once
// at setup and kept by the app: a finished capture goes through the
// after-capture pipeline, a failure or cancel is announced to the pages,
// a GIF recording is saved, copied and shown, the steps hot key toggles
// the step recorder; a main window hidden for the capture comes back.
// Any thread; events may be handled side by side.
class ServiceEvents {
public:
    // After the state is set; the ports hold no reference on `app`.
    explicit ServiceEvents(const AppHandle& app);
    ServiceEvents(const ServiceEvents&) = delete;
    ServiceEvents& operator=(const ServiceEvents&) = delete;

    // One event, on the calling thread.
    void handle(mv_core::service::ServiceEvent event) const;

private:
    state::AppState& state_;
    const postprocess::EventSystem system_;
};

// The capture service's event callback, on the service thread: each event
// is handled on a thread of its own, so the service is free for the next
// capture at once. An event that gets no thread is handled here rather
// than lost. Dropped when the app keeps no ServiceEvents.
void on_service_event(const AppHandle& app, mv_core::service::ServiceEvent event);

}  // namespace mirvane_lib::app
