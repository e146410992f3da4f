/*
 * Sends the current hot key bindings to the capture service and stores its reports in the state.
 * The answer comes through a promise that travels with the request and is read either within the
 * wait or by a background task. Both writes carry the generation number taken at the start, by
 * which an outdated answer is told from a current one.
 */
#include "app/src/win/hotkeys/registration.h"

#include <future>

#include "app/src/hotkeys/reports.h"
#include "app/src/win/app/app.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/capture_service/service.h"

namespace mirvane_lib::win::hotkeys {

namespace {

using mv_core::capture_service::HotkeyReport;
using Reply = std::shared_future<mv_core::Result<std::vector<HotkeyReport>>>;

constexpr char kLogTarget[] = "mirvane_lib::app";

// The reports of an answered request; empty when the service ended before
// answering or never took the request.
std::vector<HotkeyReport> reports_of(const Reply& reply) {
    // get throws future_error when the promise was destroyed unanswered; an answer that holds an
    // error also becomes an empty list.
    try {
        const auto& reports = reply.get();
        if (!reports) return {};
        return reports.value();
    } catch (const std::future_error&) {
        return {};
    }
}

}  // namespace

std::vector<HotkeyReport> register_hotkeys(const app::AppHandle& app) {
    state::AppState& state = app->state();
    std::vector<mv_core::hotkey::HotkeyBinding> bindings =
        state.config_snapshot().hotkeys.bindings();
    // Begun before the request goes out, so a registration started meanwhile has a newer
    // generation and the late answer of this one is turned away.
    const std::uint64_t generation = mirvane_lib::hotkeys::begin_hotkey_registration(state);

    std::vector<HotkeyReport> reports;
    std::optional<Reply> late;
    {
        std::lock_guard lock(state.service_lock);
        if (state.service) {
            std::promise<mv_core::Result<std::vector<HotkeyReport>>> promise;
            // Shared, because reports_of reads it through a const reference, which the get of a
            // plain future does not allow.
            Reply reply = promise.get_future().share();
            // Fixed before send, so time spent sending counts towards the five seconds.
            const auto deadline = std::chrono::steady_clock::now() + kHotkeyReplyWait;
            state.service->send({mv_core::capture_service::ServiceRequest::RegisterHotkeys{
                std::move(bindings), std::move(promise)}});
            if (reply.wait_until(deadline) == std::future_status::ready) {
                reports = reports_of(reply);
            } else {
                late = std::move(reply);
            }
        }
    }
    // Without an answer in time this stores an empty list. The reports are cloned because they are
    // still returned below.
    mirvane_lib::hotkeys::keep_hotkey_reports(state, generation,
                                              mirvane_lib::hotkeys::clone_hotkey_reports(reports));

    if (late) {
        mv_core::log::log_warn(kLogTarget,
                               "hotkeys: no answer from the capture service within 5 s");
        // The service still carries the request out; its answer replaces
        // the empty list as soon as it comes. Never waited for here: the
        // service is slow already.
        app->background().run(
            [app, reply = std::move(*late), generation] {
                // Ends when the service answers or drops the promise; a dropped one gives an empty
                // list and leaves the kept reports alone.
                reply.wait();
                std::vector<HotkeyReport> answered = reports_of(reply);
                if (answered.empty()) return;
                if (mirvane_lib::hotkeys::keep_hotkey_reports(app->state(), generation,
                                                              std::move(answered))) {
                    mv_core::log::log_info(kLogTarget,
                                           "hotkeys: late answer of the capture service kept");
                }
            },
            mv_core::base::threads::WithoutThread::Drop);
    }
    return reports;
}

}  // namespace mirvane_lib::win::hotkeys
