#pragma once

// Reading a command's arguments. A missing required key, or a value of the
// wrong JSON type, is the command's argument error, answered before its body
// runs; an optional key that is absent or null reads as not given.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/src/shell/host/host.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/json/source.h"
#include "mv-core/src/json/tree.h"
#include "mv-core/src/json/tree_reader.h"

namespace mirvane_lib::commands {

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

template <typename T>
using Arg = mv_core::Result<T, std::string>;

// A text argument (a result cannot carry a text both as value and as error).
struct TextArg {
    std::string value;
};

template <typename T, typename Reader>
Arg<T> required_arg(const shell::host::CommandCall& call, std::string_view key, Reader&& read) {
    return read_command_arg<T>(call.args, call.name, key, std::forward<Reader>(read));
}

// Absent or null is none; anything else is read as `read` says.
template <typename T, typename Reader>
Arg<std::optional<T>> optional_arg(const shell::host::CommandCall& call, std::string_view key,
                                   Reader&& read) {
    if (call.args.is_object() && call.args.find(key) == call.args.end()) {
        return std::optional<T>{};
    }
    return read_command_arg<std::optional<T>>(
        call.args, call.name, key,
        [&read](mv_core::json::Source& source) -> mv_core::json::Read<std::optional<T>> {
            auto null = source.take_null();
            if (!null) return std::move(null).error();
            if (*null) return std::optional<T>{};
            auto value = read(source);
            if (!value) return std::move(value).error();
            return std::optional<T>(std::move(value).value());
        });
}

Arg<bool> bool_arg(const shell::host::CommandCall& call, std::string_view key);
// A boolean that may be left out or sent as null, both meaning false.
Arg<bool> optional_flag(const shell::host::CommandCall& call, std::string_view key);
Arg<std::int64_t> i64_arg(const shell::host::CommandCall& call, std::string_view key);
Arg<std::uint64_t> u64_arg(const shell::host::CommandCall& call, std::string_view key);
Arg<TextArg> text_arg(const shell::host::CommandCall& call, std::string_view key);
Arg<std::vector<std::int64_t>> ids_arg(const shell::host::CommandCall& call, std::string_view key);
Arg<std::optional<std::int64_t>> optional_i64_arg(const shell::host::CommandCall& call,
                                                  std::string_view key);
Arg<std::optional<std::vector<std::int64_t>>> optional_ids_arg(const shell::host::CommandCall& call,
                                                               std::string_view key);

}  // namespace mirvane_lib::commands
