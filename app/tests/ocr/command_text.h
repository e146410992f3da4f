#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "app/tests/commands/run_command.h"

namespace mirvane_lib::ocr::testing {

// A command's answer as one comparable text: the
// JSON value, or "error: " and the error text.
inline std::string command_text(const commands::Services& services, std::string name,
                                std::string_view args) {
    shell::host::CommandCall call;
    call.name = std::move(name);
    call.label = "main";
    call.args = mv_core::json::Tree::parse(args);
    auto answer = commands::test::run_command(services, call);
    if (!answer) return "unhandled";
    if (!*answer) return "error: " + answer->error();
    return answer->value().dump();
}

}  // namespace mirvane_lib::ocr::testing
