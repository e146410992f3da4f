#pragma once

#include <string>

#include "mv-core/src/base/result.h"
#include "mv-core/src/config/config.h"
#include "mv-core/src/json/tree.h"

namespace mirvane_lib::settings {

// The settings document sent with save_config, read from the member
// "config" of the parsed arguments by the settings file's own section
// readers (members in sorted key order, so the first failing key in that
// order is reported). A failure is the command's error string.
mv_core::Result<mv_core::config::Config, std::string> read_save_config_args(
    const mv_core::json::Tree& args);

}  // namespace mirvane_lib::settings
