#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/capture_service/capture_mode.h"

namespace mirvane_lib::app {

// The capture a command-line name asks for: "region", "window",
// "active-window", "screen", "fullscreen", "monitor", "all", "all-monitors",
// "last", "last-region", "scroll", "scrolling", "scroll-h",
// "scrolling-horizontal", "text", "ocr", "gif", with A-Z compared as a-z.
// None for every other text.
std::optional<mv_core::capture_service::CaptureMode> parse_capture_mode(std::string_view name);

// What one start of the program asks for.
struct CliArgs {
    std::optional<mv_core::capture_service::CaptureMode> mode;  // a capture to run once set up
    bool tray = false;                                          // "--tray", "--minimized"
    bool settings = false;                                      // "--settings"

    friend bool operator==(const CliArgs&, const CliArgs&) = default;
};

// Reads a command line, the program path first. Options are compared with
// case; a later mode replaces an earlier one; unknown words are ignored.
CliArgs parse_cli_args(const std::vector<std::string>& args);

// What a start does once the program is set up.
struct StartAction {
    enum class Kind { Capture, ShowMain, Nothing };
    Kind kind = Kind::Nothing;
    mv_core::capture_service::CaptureMode mode;  // Capture
    std::optional<std::string> route;            // ShowMain: "general" for the settings

    friend bool operator==(const StartAction&, const StartAction&) = default;
};

// The first start: a mode captures; else, unless "--tray", the main window.
StartAction first_start_action(const CliArgs& args);
// A later start handed to the running program: as the first, except that
// "--tray" has no effect, so a start without a mode always shows the window.
StartAction second_start_action(const CliArgs& args);

}  // namespace mirvane_lib::app
