#pragma once

// The pages' text commands: ocr_languages, ocr_capture, ocr_history and
// open_text_action.

namespace mirvane_lib::state {
struct AppState;
}
namespace mirvane_lib::commands {
struct Services;
}

namespace mirvane_lib::ocr {

// Adds the bodies of the text commands to `services`. open_text_action
// opens through the services' shell_execute as it is now, so call this
// after the system services are filled in. `state` outlives the bodies.
void add_ocr_commands(commands::Services& services, state::AppState& state);

}  // namespace mirvane_lib::ocr
