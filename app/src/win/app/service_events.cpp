#include "app/src/win/app/service_events.h"

#include <memory>
#include <type_traits>

#include "app/src/app/threads.h"
#include "app/src/win/app/main_window.h"
#include "mv-core/src/log/facade.h"

namespace mirvane_lib::app {

namespace {

using mv_core::logging::format_text;
using mv_core::service::ServiceEvent;

constexpr char kLogTarget[] = "mirvane_lib::app";

}  // namespace

void on_service_event(const AppHandle& app, ServiceEvent event) {
    // std::function wants a copyable callable; the event owns its capture.
    auto held = std::make_shared<ServiceEvent>(std::move(event));
    run_on_own_thread([app, held] { handle_service_event(app, std::move(*held)); },
                      "service event");
}

void handle_service_event(const AppHandle& app, ServiceEvent event) {
    bool steps = false;
    std::visit(
        [&](auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, ServiceEvent::Captured>) {
                const auto& outcome = *value.outcome;
                mv_core::logging::log_info(
                    kLogTarget, format_text("captured {} {}x{}", mv_core::debug_text(outcome.mode),
                                            outcome.image.width(), outcome.image.height()));
            } else if constexpr (std::is_same_v<T, ServiceEvent::GifRecorded>) {
                mv_core::logging::log_info(
                    kLogTarget, format_text("gif recorded {}x{}, {} frames", value.outcome->width,
                                            value.outcome->height, value.outcome->frames_written));
            } else if constexpr (std::is_same_v<T, ServiceEvent::Failed>) {
                mv_core::logging::log_warn(kLogTarget, format_text("capture {} failed: {}",
                                                                   mv_core::debug_text(value.mode),
                                                                   value.error.display()));
            } else if constexpr (std::is_same_v<T, ServiceEvent::Cancelled>) {
                mv_core::logging::log_info(
                    kLogTarget,
                    format_text("capture {} cancelled", mv_core::debug_text(value.mode)));
            } else {
                steps = true;
                mv_core::logging::log_info(kLogTarget, "steps hot key");
            }
        },
        event.value);
    // The steps hot key is no capture: a window hidden for one stays so.
    if (!steps && app->state().restore_main.exchange(false)) show_main_window(app);
}

}  // namespace mirvane_lib::app
