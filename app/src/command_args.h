#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "mv-core/src/base/result.h"
#include "mv-core/src/json/tree.h"
#include "mv-core/src/json/tree_reader.h"

namespace mirvane_lib {

// A command's answer when an argument cannot be read: the error string the
// page receives. "invalid args `config` for command `save_config`: {reason}"
std::string invalid_args(std::string_view arg, std::string_view command, std::string_view reason);
// "command save_config missing required key config"
std::string missing_required_key(std::string_view command, std::string_view arg);

// Reads the member `name` of a command's arguments with `read` (a reader
// over json::Source). A missing member or a reading error becomes the
// command's error string.
template <typename T, typename Reader>
mv_core::Result<T, std::string> read_command_arg(const mv_core::json::Tree& args,
                                                 std::string_view command, std::string_view name,
                                                 Reader&& read) {
    const auto member = args.is_object() ? args.find(name) : args.end();
    if (!args.is_object() || member == args.end()) {
        return invalid_args(name, command, missing_required_key(command, name));
    }
    mv_core::json::TreeReader reader(*member);
    mv_core::json::Read<T> value = std::forward<Reader>(read)(reader);
    if (!value) return invalid_args(name, command, value.error().display());
    return std::move(value).value();
}

}  // namespace mirvane_lib
