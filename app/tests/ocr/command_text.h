#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "app/tests/commands/run_command.h"

namespace mirvane_lib::ocr::testing {

// A command's answer as one comparable text: the JSON value, or "error: "
// and the error text.
inline std::string command_text(const commands::Services& services, std::string name,
                                std::string_view args) {
    return commands::test::answer_text(
        commands::test::run_command(services, commands::test::call_of(std::move(name), args)));
}

}  // namespace mirvane_lib::ocr::testing
