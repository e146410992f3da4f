#pragma once

#include <optional>
#include <string_view>

namespace mirvane_lib::app {

// Whether an exit request is refused: one without a code (the last window
// closed) while the program is not quitting keeps it in the tray.
inline bool keeps_running(std::optional<int> code, bool quitting) { return !code && !quitting; }

// Only the window labelled exactly "main" has close and destroy handling.
inline bool is_main_window(std::string_view label) { return label == "main"; }

// The editor's page decides about its own close: with marks not yet saved
// it asks first, and it closes its window itself when the user agrees.
inline bool page_decides_close(std::string_view label) { return label == "editor"; }

}  // namespace mirvane_lib::app
