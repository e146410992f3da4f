#pragma once

#include <optional>
#include <string_view>

namespace mirvane_lib::app {

// Whether an exit request is refused: one without a code (the last window
// closed) while the program is not quitting keeps it in the tray.
inline bool keeps_running(std::optional<int> code, bool quitting) { return !code && !quitting; }

// Only the window labelled exactly "main" has close and destroy handling.
inline bool is_main_window(std::string_view label) { return label == "main"; }

}  // namespace mirvane_lib::app
