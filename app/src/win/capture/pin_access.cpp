/*
 * Turns the capture commands' pin requests into PinCommand values and passes them to the pin
 * functions of win::state.
 */
#include "app/src/win/capture/pin_access.h"

#include <utility>

#include "app/src/win/state/pins.h"
#include "mv-core/src/pin/command.h"

namespace mirvane_lib::win::capture {

namespace pin = mv_core::pin;

mv_core::Status<> show_pin(mirvane_lib::state::AppState& state,
                           mirvane_lib::capture::PinImage image) {
    pin::PinCommand::Show show;
    // Moves the buffer instead of copying it; the size and position are separate members and stay
    // readable afterwards.
    show.pixels = std::move(image.pixels);
    show.width = image.width;
    show.height = image.height;
    show.x = image.x;
    show.y = image.y;
    return win::state::show_pin(state, std::move(show));
}

void tell_pins(mirvane_lib::state::AppState& state, mirvane_lib::capture::PinsAction action) {
    if (action == mirvane_lib::capture::PinsAction::CloseAll) {
        win::state::tell_pins(state, pin::PinCommand{pin::PinCommand::CloseAll{}});
    } else {
        // Each action other than CloseAll lands here, so a new PinsAction value would release the
        // pins until it gets its own branch.
        win::state::tell_pins(state, pin::PinCommand{pin::PinCommand::ReleaseAll{}});
    }
}

}  // namespace mirvane_lib::win::capture
