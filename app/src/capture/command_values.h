#pragma once

// Reading the capture and editor commands' arguments and writing their
// answers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/src/command_args.h"
#include "app/src/shell/host/host.h"
#include "mv-core/src/json/source.h"

namespace mirvane_lib::capture {

// A text argument (a result cannot carry a text both as value and as error).
struct TextArg {
    std::string value;
};

template <typename T, typename Reader>
mv_core::Result<T, std::string> required_arg(const shell::host::CommandCall& call,
                                             std::string_view key, Reader&& read) {
    return read_command_arg<T>(call.args, call.name, key, std::forward<Reader>(read));
}

// Absent or null is none; anything else is read as `read` says.
template <typename T, typename Reader>
mv_core::Result<std::optional<T>, std::string> optional_arg(const shell::host::CommandCall& call,
                                                            std::string_view key, Reader&& read) {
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

inline mv_core::Result<std::uint64_t, std::string> id_arg(const shell::host::CommandCall& call) {
    return required_arg<std::uint64_t>(
        call, "id", [](mv_core::json::Source& source) { return mv_core::json::read_u64(source); });
}

inline mv_core::Result<TextArg, std::string> text_arg(const shell::host::CommandCall& call,
                                                      std::string_view key) {
    return required_arg<TextArg>(call, key,
                                 [](mv_core::json::Source& source) -> mv_core::json::Read<TextArg> {
                                     auto text = source.read_string();
                                     if (!text) return std::move(text).error();
                                     return TextArg{std::move(text).value()};
                                 });
}

inline shell::host::CommandAnswer null_answer() { return mv_core::json::OrderedTree(); }

}  // namespace mirvane_lib::capture
