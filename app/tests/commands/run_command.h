#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/src/commands/registry.h"
#include "app/src/commands/services.h"
#include "app/src/shell/host/host.h"

namespace mirvane_lib::commands::test {

// Runs a page's call as the page host does, on the calling thread: the
// route found once by its name, then its body. Nothing for a name that is
// no command.
inline std::optional<shell::host::CommandAnswer> run_command(const Services& services,
                                                             const shell::host::CommandCall& call) {
    const shell::host::CommandRoute* route = find_command(services.commands, call.name);
    if (route == nullptr) return std::nullopt;
    return route->body(call);
}

// A page's call from the main window.
inline shell::host::CommandCall call_of(std::string name, std::string_view args = "{}") {
    shell::host::CommandCall call;
    call.name = std::move(name);
    call.label = "main";
    call.args = mv_core::json::Tree::parse(args);
    return call;
}

// The answer as one comparable text: the JSON value, "error: " and the
// error text, or "unhandled" for a name that is no command.
inline std::string answer_text(const std::optional<shell::host::CommandAnswer>& answer) {
    if (!answer) return "unhandled";
    if (!*answer) return "error: " + answer->error();
    return answer->value().dump();
}

}  // namespace mirvane_lib::commands::test
