#include "app/src/win/workflow/step_effects.h"

#include <mutex>

#include "app/src/capture/capture_done.h"
#include "app/src/win/app/main_window.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/pin/service.h"

namespace mirvane_lib::win::workflow {
mv_core::Status<> show_pin(state::AppState& state, mirvane_lib::workflow::PinRequest request) {
    std::lock_guard lock(state.pins_lock);
    if (!state.pins) {
        auto started = mv_core::win::pin::start(state.pin_texts());
        if (!started) {
            mv_core::logging::log_error(
                "mirvane_lib::state",
                mv_core::logging::format_text("pin service: {}", started.error().display()));
            return std::move(started).error();
        }
        state.pins = std::make_unique<mv_core::win::pin::PinService>(std::move(started).value());
    }
    state.pins->send({std::move(request)});
    return {};
}

mirvane_lib::workflow::StepEffects windows_step_effects(state::AppState& state) {
    mirvane_lib::workflow::StepEffects effects = mirvane_lib::workflow::portable_effects();
    effects.put_image = [](std::span<const std::uint8_t> dib, std::span<const std::uint8_t> png) {
        return mv_core::win::clipboard::put(dib, png, {});
    };
    effects.put_text = [](std::string_view text) {
        return mv_core::win::clipboard::put_text(text);
    };
    effects.pin = [&state](mirvane_lib::workflow::PinRequest request) {
        return show_pin(state, std::move(request));
    };
    return effects;
}

mirvane_lib::workflow::PassEvents app_pass_events(const app::AppHandle& app) {
    mirvane_lib::workflow::PassEvents events;
    const windows::Pages pages = app::pages_of(app);
    events.preview_open = [app] { return app->has_shell() && app->shell().has_frame("preview"); };
    events.preview_show = [pages](std::string_view query) {
        if (pages.emit) mirvane_lib::windows::emit_preview_show(pages, query);
    };
    events.capture_done = [pages](const capture::CaptureResult& result) {
        if (!pages.emit) return;
        (void)capture::emit_capture_done(
            [&pages](std::string_view event, const mv_core::json::OrderedTree& payload) {
                pages.emit(event, payload, std::nullopt);
                return mv_core::Status<>();
            },
            result);
    };
    return events;
}

}  // namespace mirvane_lib::win::workflow
