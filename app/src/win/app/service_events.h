#pragma once

#include <memory>

#include "app/src/postprocess/service_event.h"
#include "app/src/win/app/app.h"
#include "mv-core/src/base/threads/ordered_thread.h"
#include "mv-core/src/base/threads/owned_threads.h"
#include "mv-core/src/capture_service/records.h"

namespace mirvane_lib::win::app {

// The capture service's events with the ports they reach, assembled once
// at setup and kept by the app: a finished capture goes through the
// after-capture pipeline, a failure or cancel is announced to the pages,
// a GIF recording is saved, copied and shown, the steps hot key toggles
// the step recorder; a main window hidden for the capture comes back.
//
// The event thread takes the events in the order they came and hands each
// to a handler thread of its own, so that the service is free for the
// next capture at once and a long after-capture step (a workflow pass, a
// text recognition) holds up no later event. An event that gets no thread
// is handled on the caller's rather than lost.
class ServiceEvents {
public:
    // After the state is set; the ports hold no reference on `app`, each
    // event holds one while it is handled.
    explicit ServiceEvents(const AppHandle& app);
    ServiceEvents(const ServiceEvents&) = delete;
    ServiceEvents& operator=(const ServiceEvents&) = delete;

    // The capture service's event callback, on the service thread.
    void deliver(mv_core::capture_service::ServiceEvent event);

    // Once the service has stopped: every delivered event is handled, then
    // the threads are joined. Later events are handled on the caller's.
    void finish() noexcept;

private:
    void handle(mv_core::capture_service::ServiceEvent event) const;

    const std::weak_ptr<App> app_;
    mirvane_lib::state::AppState& state_;
    const mirvane_lib::postprocess::EventSystem system_;
    mv_core::base::threads::OwnedThreads handlers_;
    mv_core::base::threads::OrderedThread events_;  // last: it hands events to the handlers
};

// Hands the event to the app's ServiceEvents; dropped when it has none.
void on_service_event(const AppHandle& app, mv_core::capture_service::ServiceEvent event);

}  // namespace mirvane_lib::win::app
