#include "app/src/win/app/service_events.h"

#include <memory>

#include "app/src/app/threads.h"
#include "app/src/postprocess/service_event.h"
#include "app/src/win/app/main_window.h"
#include "app/src/win/postprocess/system.h"
#include "app/src/win/steps/toggle.h"

namespace mirvane_lib::app {

void on_service_event(const AppHandle& app, mv_core::service::ServiceEvent event) {
    // std::function wants a copyable callable; the event owns its capture.
    auto held = std::make_shared<mv_core::service::ServiceEvent>(std::move(event));
    run_on_own_thread([app, held] { handle_service_event(app, std::move(*held)); },
                      "service event");
}

void handle_service_event(const AppHandle& app, mv_core::service::ServiceEvent event) {
    postprocess::EventSystem system;
    system.process_capture = [&app](mv_core::service::CaptureOutcome outcome) {
        return postprocess::process_capture(app, std::move(outcome));
    };
    system.gif = postprocess::gif_system(app);
    system.emit = postprocess::page_emitter(pages_of(app));
    system.toggle_steps = [&app] { steps::toggle_recording(app); };
    system.show_main_window = [&app] { show_main_window(app); };
    postprocess::handle_event(app->state(), std::move(event), system);
}

}  // namespace mirvane_lib::app
