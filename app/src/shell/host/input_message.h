#pragma once

#include "app/src/shell/page_input.h"
#include "mv-core/src/json/tree.h"

namespace mirvane_lib::shell::host {

// The "event" object of an "input" message on the driver channel.
mv_core::json::OrderedTree input_event_json(const PageInput& input);

}  // namespace mirvane_lib::shell::host
