#pragma once

#include <string>
#include <string_view>

#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/result.h"

// The texts that the Windows utilities write to the registry and put on
// command lines, kept apart from the calls so every host can check them.
namespace mv_core::system {

// The launch-at-sign-in command: the executable in double quotes, then
// " --tray" (the program then starts in the notification area).
std::string autostart_command(std::string_view executable);

// Whether a launch-at-sign-in value names this executable: the path appears
// in it, ignoring ASCII case; quotes and options around it do not matter.
bool autostart_names(std::string_view value, std::string_view executable);

// The command line that starts Explorer with `path` selected:
// "<explorer>" /select,"<path>". A path holding a double quote or a control
// character is refused, since it could end the quoted argument early.
Result<std::string, IoError> reveal_command_line(std::string_view explorer, std::string_view path);

}  // namespace mv_core::system
