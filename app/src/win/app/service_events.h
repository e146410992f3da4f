#pragma once

#include "app/src/win/app/app.h"
#include "mv-core/src/service/records.h"

namespace mirvane_lib::app {

// The capture service's event callback, on the service thread: each event
// is handled on a thread of its own, so the service is free for the next
// capture at once. An event that gets no thread is handled here rather
// than lost.
void on_service_event(const AppHandle& app, mv_core::service::ServiceEvent event);

// One event, on its own thread. The after-capture road (saving, copying,
// history, the preview) is not part of the program yet: each event is
// logged, and a main window hidden for the capture is shown again.
void handle_service_event(const AppHandle& app, mv_core::service::ServiceEvent event);

}  // namespace mirvane_lib::app
