/*
 * Sends one capture-service event to the function that handles its kind, then brings the main
 * window back if a capture had hidden it. handle_event picks the branch at compile time for each
 * alternative of the variant, and failures go through report_failure, which tells the pages before
 * it opens the error card.
 */
#include "app/src/postprocess/service_event.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "app/src/postprocess/pipeline.h"
#include "app/src/postprocess/preview_queries.h"
#include "app/src/state/app_state.h"
#include "app/src/state/error_key.h"
#include "mv-core/src/log/facade.h"

namespace mirvane_lib::postprocess {

namespace {

using mv_core::capture_service::ServiceEvent;

void report_failure(const mv_core::capture_service::CaptureMode& mode, const mv_core::Error& error,
                    const EventSystem& system) {
    std::string key = state::error_key(error);
    // Built before the key is moved into the payload below.
    std::string query = error_query(key, mode);
    (void)system.emit(kCaptureFailedEvent, failed_payload(mode, std::move(key), error.display()));
    // A failure brings a mode and an error but no monitor, so none is passed.
    system.gif.show_preview(std::move(query), std::nullopt);
}

}  // namespace

void handle_event(state::AppState& state, ServiceEvent event, const EventSystem& system) {
    // Tested before restore_main is exchanged, so a steps event leaves the flag set for the
    // capture it belongs to. The exchange clears it, so one request shows the window once.
    bool steps = false;
    std::visit(
        [&](auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, ServiceEvent::Captured>) {
                // The outcome is moved out of the event and must not be read again. An error is
                // only logged here, with no error card.
                if (auto done = system.process_capture(std::move(*value.outcome)); !done) {
                    mv_core::log::log_error(
                        kLogTarget,
                        mv_core::log::format_text("post-process: {}", done.error().display()));
                }
            } else if constexpr (std::is_same_v<T, ServiceEvent::GifRecorded>) {
                (void)keep_recording(state, std::move(*value.outcome), system.gif);
            } else if constexpr (std::is_same_v<T, ServiceEvent::Failed>) {
                report_failure(value.mode, value.error, system);
            } else if constexpr (std::is_same_v<T, ServiceEvent::Cancelled>) {
                (void)system.emit(kCaptureCancelledEvent, nullptr);
            } else {
                // Any kind not named above lands here, so a new event type needs its own branch.
                steps = true;
                system.toggle_steps();
            }
        },
        event.value);
    // The steps hot key is no capture: a window hidden for one stays so.
    if (!steps && state.restore_main.exchange(false)) system.show_main_window();
}

}  // namespace mirvane_lib::postprocess
