#include "app/src/win/capture/pin_access.h"

#include <memory>
#include <mutex>

#include "app/src/state/app_state.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/pin/service.h"

namespace mirvane_lib::win::capture {

namespace pin = mv_core::win::pin;

mv_core::Status<> show_pin(state::AppState& state, mirvane_lib::capture::PinImage image) {
    // Held while starting and sending, so two first pins start one thread;
    // the pin texts take the locale lock inside (pins, then locale).
    std::lock_guard lock(state.pins_lock);
    if (!state.pins) {
        auto started = pin::start(state.pin_texts());
        if (!started) {
            mv_core::logging::log_error(
                "mirvane_lib::state",
                mv_core::logging::format_text("pin service: {}", started.error().display()));
            return std::move(started).error();
        }
        state.pins = std::make_unique<pin::PinService>(std::move(started).value());
    }
    pin::PinCommand::Show show;
    show.pixels = std::move(image.pixels);
    show.width = image.width;
    show.height = image.height;
    show.x = image.x;
    show.y = image.y;
    state.pins->send(pin::PinCommand{std::move(show)});
    return {};
}

void tell_pins(state::AppState& state, mirvane_lib::capture::PinsAction action) {
    std::lock_guard lock(state.pins_lock);
    if (!state.pins) return;
    if (action == mirvane_lib::capture::PinsAction::CloseAll) {
        state.pins->send(pin::PinCommand{pin::PinCommand::CloseAll{}});
    } else {
        state.pins->send(pin::PinCommand{pin::PinCommand::ReleaseAll{}});
    }
}

}  // namespace mirvane_lib::win::capture
