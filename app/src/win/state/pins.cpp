#include "app/src/win/state/pins.h"

#include <memory>
#include <mutex>
#include <utility>

#include "app/src/state/app_state.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/pin/service.h"

namespace mirvane_lib::win::state {

namespace pin = mv_core::win::pin;

mv_core::Status<> show_pin(mirvane_lib::state::AppState& state, pin::PinCommand::Show show) {
    // Held while starting and sending, so two first pins start one thread;
    // the pin texts take the locale lock inside (pins, then locale).
    std::lock_guard lock(state.pins_lock);
    if (!state.pins) {
        auto started = pin::start(state.pin_texts());
        if (!started) {
            mv_core::log::log_error(
                "mirvane_lib::state",
                mv_core::log::format_text("pin service: {}", started.error().display()));
            return std::move(started).error();
        }
        state.pins = std::make_unique<pin::PinService>(std::move(started).value());
    }
    state.pins->send(pin::PinCommand{std::move(show)});
    return {};
}

void tell_pins(mirvane_lib::state::AppState& state, pin::PinCommand command) {
    std::lock_guard lock(state.pins_lock);
    if (state.pins) state.pins->send(std::move(command));
}

}  // namespace mirvane_lib::win::state
