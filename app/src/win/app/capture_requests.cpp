/*
 * Sends capture requests to the service, first hiding the main window where that is asked for.
 * Both ways of starting a capture end in send_capture, and restore_main is set only when the
 * window really was hidden by the request.
 */
#include "app/src/win/app/capture_requests.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/src/win/app/app.h"
#include "app/src/win/app/main_window.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/capture_service/service.h"

namespace mirvane_lib::win::app {

namespace {

using mv_core::capture_service::ServiceRequest;

// The window needs a moment to leave the screen before it is grabbed.
constexpr std::chrono::milliseconds kHideSettle{200};

void send_capture(mirvane_lib::state::AppState& state, std::uint32_t delay_secs,
                  mv_core::capture_service::CaptureMode mode) {
    // The lock covers both the check and the send, so the service cannot be replaced in between by
    // code that takes the same lock.
    std::lock_guard lock(state.service_lock);
    if (!state.service) return;
    state.service->send(
        {ServiceRequest::Capture{delay_secs, mv_core::capture_service::Clock::now(), mode}});
}

}  // namespace

void start_capture(const AppHandle& app, mv_core::capture_service::CaptureMode mode,
                   HideMain hide_main) {
    mirvane_lib::state::AppState& state = app->state();
    // With HideMain::No the window is not touched. When there was nothing to hide, the request
    // skips the wait and goes out at once.
    if (hide_main == HideMain::Yes && hide_main_window(app)) {
        // Set before the background work starts, so the flag is in place before the request can
        // reach the service.
        state.restore_main.store(true);
        // Without a thread of its own it is sent from here, after the wait.
        app->background().run([app, mode] { capture_after_hide_thread_main(app, mode); });
        return;
    }
    send_capture(state, 0, mode);
}

void capture_after_hide_thread_main(const AppHandle& app,
                                    mv_core::capture_service::CaptureMode mode) {
    std::this_thread::sleep_for(kHideSettle);
    send_capture(app->state(), 0, mode);
}

void start_delayed_capture(const AppHandle& app, mv_core::capture_service::CaptureMode mode,
                           std::optional<std::uint32_t> seconds) {
    mirvane_lib::state::AppState& state = app->state();
    const std::uint32_t delay = seconds ? *seconds : state.config_snapshot().capture.delay_seconds;
    if (hide_main_window(app)) state.restore_main.store(true);
    // A delay of 90 is sent as 60. An explicit 0 stays 0, since only a missing value falls back to
    // the settings.
    send_capture(state, std::min(delay, kMaxCaptureDelaySecs), mode);
}

}  // namespace mirvane_lib::win::app
