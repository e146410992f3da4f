#pragma once

#include "app/src/win/app/app.h"
#include "mv-core/src/service/records.h"

namespace mirvane_lib::app {

// The capture service's event callback, on the service thread: each event
// is handled on a thread of its own, so the service is free for the next
// capture at once. An event that gets no thread is handled here rather
// than lost.
void on_service_event(const AppHandle& app, mv_core::service::ServiceEvent event);

// One event, on its own thread: a finished capture goes through the
// after-capture pipeline, a failure or cancel is announced to the pages,
// a GIF recording is saved, copied and shown, the steps hot key toggles
// the step recorder; a main window hidden for the capture comes back.
void handle_service_event(const AppHandle& app, mv_core::service::ServiceEvent event);

}  // namespace mirvane_lib::app
