#pragma once

#include <string>

namespace mv_core::window {

// What a capture records about the window it shows.
struct WindowInfo {
    std::string title;       // at most 511 UTF-16 units of window text
    std::string process;     // executable file name; empty when unknown
    std::string class_name;  // at most 127 UTF-16 units

    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

}  // namespace mv_core::window
