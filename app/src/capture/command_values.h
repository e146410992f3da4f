#pragma once

// Reading the capture and editor commands' arguments and writing their
// answers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/src/commands/args.h"
#include "app/src/shell/host/host.h"
#include "mv-core/src/json/source.h"

namespace mirvane_lib::capture {

inline mv_core::Result<std::uint64_t, std::string> id_arg(const shell::host::CommandCall& call) {
    return commands::u64_arg(call, "id");
}

inline shell::host::CommandAnswer null_answer() { return mv_core::json::OrderedTree(); }

}  // namespace mirvane_lib::capture
