#pragma once

// The typed arguments of the history and collection commands. A missing
// required key, or a value of the wrong JSON type, is the command's
// argument error, answered before its body runs; an optional key that is
// absent or null reads as not given.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/shell/host/host.h"
#include "mv-core/src/base/result.h"

namespace mirvane_lib::history {

using shell::host::CommandCall;

template <typename T>
using Arg = mv_core::Result<T, std::string>;

// A text argument (a result cannot carry a text both as value and as error).
struct Text {
    std::string value;
};

Arg<bool> bool_arg(const CommandCall& call, std::string_view key);
Arg<std::int64_t> i64_arg(const CommandCall& call, std::string_view key);
Arg<std::uint64_t> u64_arg(const CommandCall& call, std::string_view key);
Arg<Text> text_arg(const CommandCall& call, std::string_view key);
Arg<std::vector<std::int64_t>> ids_arg(const CommandCall& call, std::string_view key);
Arg<std::optional<std::int64_t>> optional_i64_arg(const CommandCall& call, std::string_view key);
Arg<std::optional<std::vector<std::int64_t>>> optional_ids_arg(const CommandCall& call,
                                                               std::string_view key);

}  // namespace mirvane_lib::history
