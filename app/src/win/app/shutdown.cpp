#include "app/src/win/app/shutdown.h"

#include <windows.h>

#include <memory>

#include "app/src/app/lifecycle.h"
#include "app/src/shell/host/host.h"
#include "app/src/win/app/main_window.h"
#include "app/src/win/app/service_events.h"
#include "app/src/win/hotkeys/registration.h"
#include "mv-core/src/base/threads/run_within.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/capture_service/service.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/pin/service.h"

namespace mirvane_lib::win::app {

using mirvane_lib::app::is_main_window;
using mirvane_lib::app::keeps_running;
using mirvane_lib::app::page_decides_close;
using mv_core::base::threads::run_all_within;

namespace {

constexpr char kLogTarget[] = "mirvane_lib::app";

void flush_log() {
    if (auto* sink = mv_core::log::logger()) sink->flush();
}

}  // namespace

void quit(const AppHandle& app) {
    mirvane_lib::state::AppState& state = app->state();
    state.quitting.store(true);

    std::shared_ptr<mv_core::win::capture_service::ServiceHandle> service;
    {
        std::lock_guard lock(state.service_lock);
        service = std::move(state.service);
    }
    std::shared_ptr<mv_core::win::pin::PinService> pins;
    {
        std::lock_guard lock(state.pins_lock);
        pins = std::move(state.pins);
    }

    // All are asked at once; a hung capture must not hold the exit. Once
    // the service has stopped no event comes, so the events it delivered
    // end, and their threads are joined, within the same wait; so does the
    // background work.
    ServiceEvents* events = app->service_events();
    std::vector<std::function<void()>> stops;
    if (service || events) {
        stops.emplace_back([service, events] {
            if (service) service->stop();
            if (events) events->finish();
        });
    }
    if (pins) stops.emplace_back([pins] { pins->stop(); });
    stops.emplace_back([app] { app->background().finish(); });
    const bool stopped = run_all_within(std::move(stops), kStopWait);
    // A copied capture's bitmap is made when pasted; whatever is still owed
    // goes on the clipboard now, so the copy outlives the program.
    mv_core::win::clipboard::keep_promised();
    if (!stopped) {
        mv_core::log::log_warn(
            kLogTarget,
            "exit: a capture, pin or background thread did not end in time; ending the process");
        mv_core::log::log_info(kLogTarget, "exit");
        flush_log();
        TerminateProcess(GetCurrentProcess(), 0);
    }

    mv_core::log::log_info(kLogTarget, "exit");
    app->shell().exit(0);
}

win::shell::ExitDecision on_run_event(const AppHandle& app, std::optional<int> code) {
    const bool quitting = app->has_state() && app->state().quitting.load();
    return keeps_running(code, quitting) ? win::shell::ExitDecision::Prevent
                                         : win::shell::ExitDecision::Allow;
}

mirvane_lib::shell::CloseDecision on_main_window_event(
    const AppHandle& app, const mirvane_lib::shell::FrameEvent& event) {
    if (event.kind == mirvane_lib::shell::FrameEventKind::CloseRequested &&
        page_decides_close(event.label) && app->host() && app->host()->has_window(event.label) &&
        !(app->has_state() && app->state().quitting.load())) {
        app->host()->emit("mv-window:close-requested", mv_core::json::OrderedTree(nullptr),
                          event.label);
        return mirvane_lib::shell::CloseDecision::Keep;
    }
    if (!is_main_window(event.label) || !app->has_state())
        return mirvane_lib::shell::CloseDecision::Close;
    mirvane_lib::state::AppState& state = app->state();
    switch (event.kind) {
        case mirvane_lib::shell::FrameEventKind::CloseRequested:
            if (!state.config_snapshot().general.close_to_tray) {
                quit(app);
            } else if (park_main_window(app)) {
                // Kept hidden instead of destroyed: the hot keys come back
                // as after a destroyed main window.
                (void)win::hotkeys::register_hotkeys(app);
                return mirvane_lib::shell::CloseDecision::Keep;
            }
            break;
        case mirvane_lib::shell::FrameEventKind::Destroyed:
            if (!state.quitting.load()) (void)win::hotkeys::register_hotkeys(app);
            break;
        default:
            break;
    }
    return mirvane_lib::shell::CloseDecision::Close;
}

}  // namespace mirvane_lib::win::app
