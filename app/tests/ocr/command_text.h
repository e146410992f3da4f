#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "app/src/commands/dispatcher.h"

namespace mirvane_lib::ocr::testing {

// A command's answer through the dispatcher as one comparable text: the
// JSON value, or "error: " and the error text.
inline std::string command_text(commands::Services services, std::string name,
                                std::string_view args) {
    const commands::Dispatcher dispatcher(std::move(services));
    shell::host::CommandCall call;
    call.name = std::move(name);
    call.label = "main";
    call.args = mv_core::json::Tree::parse(args);
    auto answer = dispatcher.handle(call);
    if (!answer) return "unhandled";
    if (!*answer) return "error: " + answer->error();
    return answer->value().dump();
}

}  // namespace mirvane_lib::ocr::testing
