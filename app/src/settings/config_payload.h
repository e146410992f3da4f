#pragma once

#include <string>

#include "mv-core/src/config/config.h"
#include "mv-core/src/json/tree.h"

namespace mirvane_lib::settings {

// The settings document as the pages receive it: members in the settings
// file's order, every field present (null for an absent optional value).
mv_core::json::OrderedTree config_payload(const mv_core::config::Config& config);
// The same written compactly, with no white space between tokens.
std::string write_config_compact(const mv_core::config::Config& config);

}  // namespace mirvane_lib::settings
