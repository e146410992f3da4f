/*
 * Supplies workflow steps and passes with their Windows side. windows_step_effects starts from the
 * portable effects and replaces the clipboard and pin functions, while app_pass_events builds the
 * handlers that ask about the preview window and send events to the pages.
 */
#include "app/src/win/workflow/step_effects.h"

#include <mutex>

#include "app/src/capture/capture_done.h"
#include "app/src/page_windows/operations.h"
#include "app/src/win/app/main_window.h"
#include "app/src/win/state/pins.h"
#include "mv-core/src/win/clipboard.h"

namespace mirvane_lib::win::workflow {
mirvane_lib::workflow::StepEffects windows_step_effects(mirvane_lib::state::AppState& state) {
    mirvane_lib::workflow::StepEffects effects = mirvane_lib::workflow::portable_effects();
    effects.put_image = [](std::span<const std::uint8_t> dib, std::span<const std::uint8_t> png) {
        return mv_core::win::clipboard::put(dib, png, {});
    };
    effects.put_text = [](std::string_view text) {
        return mv_core::win::clipboard::put_text(text);
    };
    // Holds the state by reference, so the state must outlive the returned effects.
    effects.pin = [&state](mirvane_lib::workflow::PinRequest request) {
        return win::state::show_pin(state, std::move(request));
    };
    return effects;
}

mirvane_lib::workflow::PassEvents app_pass_events(const app::AppHandle& app) {
    mirvane_lib::workflow::PassEvents events;
    const page_windows::Pages pages = app::pages_of(app);
    // Weak: the events are kept by the app they look into.
    events.preview_open = [weak = std::weak_ptr<app::App>(app)] {
        // The lock keeps the app alive through the check; a vanished app or missing shell counts
        // as no open preview.
        const app::AppHandle held = weak.lock();
        return held && held->has_shell() &&
               mirvane_lib::page_windows::preview_in_use(held->shell());
    };
    events.preview_show = [pages](std::string_view query) {
        if (pages.emit) mirvane_lib::page_windows::emit_preview_show(pages, query);
    };
    events.capture_done = [pages](const capture::CaptureResult& result) {
        if (!pages.emit) return;
        (void)capture::emit_capture_done(
            [&pages](std::string_view event, const mv_core::json::OrderedTree& payload) {
                // The page host's emit reports no result, so this adapter answers success to give
                // emit_capture_done the status it expects.
                pages.emit(event, payload, std::nullopt);
                return mv_core::Status<>();
            },
            result);
    };
    return events;
}

}  // namespace mirvane_lib::win::workflow
