#pragma once

#include <string_view>

#include "mv-core/src/log/facade.h"

namespace mirvane_lib::shell {

// Logs through the process logger once one is installed; before that (the
// log file is opened by the setup hook) the record goes to the debugger
// output and to standard error instead of nowhere.
void early_log(mv_core::log::Level level, std::string_view target, std::string_view message);

// "[ERROR mirvane_lib::app] application build failed: ..."
std::string early_log_line(mv_core::log::Level level, std::string_view target,
                           std::string_view message);

}  // namespace mirvane_lib::shell
