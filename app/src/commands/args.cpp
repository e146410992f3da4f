/*
 * Reads typed arguments out of a command call and turns reading failures into the error string the
 * page receives. Most readers hand a small function over json::Source to required_arg or
 * optional_arg, which find the member and add the command and key to an error. The optional id
 * readers first test whether the member was given and then use their required counterparts, so a
 * present value meets the same checks.
 */
#include "app/src/commands/args.h"

namespace mirvane_lib::commands {
namespace {

using mv_core::json::Read;
using mv_core::json::Source;
using shell::host::CommandCall;

// Stops at the first element that fails, so the caller gets the whole list or an error, never a
// part of it. An empty array gives an empty vector.
Read<std::vector<std::int64_t>> read_ids(Source& source) {
    auto shape = source.begin("a sequence", false, true);
    if (!shape) return std::move(shape).error();
    std::vector<std::int64_t> ids;
    for (;;) {
        // Asked before each read: an error ends the reading, false means the array is finished,
        // and true means one id follows.
        auto more = source.next_element();
        if (!more) return std::move(more).error();
        if (!*more) break;
        auto id = mv_core::json::read_i64(source);
        if (!id) return std::move(id).error();
        ids.push_back(*id);
    }
    if (auto ended = source.end_array(); !ended) return ended.error();
    return ids;
}

// Absent and null are the same: not given.
bool given(const CommandCall& call, std::string_view key) {
    // Arguments that are not an object count as not given, which also keeps find from being called
    // on them.
    if (!call.args.is_object()) return false;
    const auto member = call.args.find(key);
    return member != call.args.end() && !member->is_null();
}

}  // namespace

std::string invalid_args(std::string_view arg, std::string_view command, std::string_view reason) {
    return "invalid args `" + std::string(arg) + "` for command `" + std::string(command) +
           "`: " + std::string(reason);
}

// As the reason of invalid_args this gives "invalid args `config` for command `save_config`:
// command save_config missing required key config".
std::string missing_required_key(std::string_view command, std::string_view arg) {
    return "command " + std::string(command) + " missing required key " + std::string(arg);
}

Arg<bool> bool_arg(const CommandCall& call, std::string_view key) {
    return required_arg<bool>(call, key, [](Source& source) { return source.read_bool(); });
}

Arg<bool> optional_flag(const CommandCall& call, std::string_view key) {
    auto flag = optional_arg<bool>(call, key, [](Source& source) { return source.read_bool(); });
    if (!flag) return std::move(flag).error();
    // Only absent and null become false; a value of another type has already been answered as an
    // error above.
    return flag->value_or(false);
}

Arg<std::int64_t> i64_arg(const CommandCall& call, std::string_view key) {
    return required_arg<std::int64_t>(
        call, key, [](Source& source) { return mv_core::json::read_i64(source); });
}

Arg<std::uint64_t> u64_arg(const CommandCall& call, std::string_view key) {
    return required_arg<std::uint64_t>(
        call, key, [](Source& source) { return mv_core::json::read_u64(source); });
}

Arg<TextArg> text_arg(const CommandCall& call, std::string_view key) {
    return required_arg<TextArg>(call, key, [](Source& source) -> Read<TextArg> {
        auto text = source.read_string();
        if (!text) return std::move(text).error();
        return TextArg{std::move(text).value()};
    });
}

Arg<std::vector<std::int64_t>> ids_arg(const CommandCall& call, std::string_view key) {
    return required_arg<std::vector<std::int64_t>>(call, key, read_ids);
}

Arg<std::optional<std::int64_t>> optional_i64_arg(const CommandCall& call, std::string_view key) {
    // Not given is a success holding an empty optional, so a caller tests the result first and the
    // optional second.
    if (!given(call, key)) return std::optional<std::int64_t>();
    auto value = i64_arg(call, key);
    if (!value) return std::move(value).error();
    return std::optional<std::int64_t>(*value);
}

Arg<std::optional<std::vector<std::int64_t>>> optional_ids_arg(const CommandCall& call,
                                                               std::string_view key) {
    // An empty array is a given, empty list and stays distinct from null, which is not given.
    if (!given(call, key)) return std::optional<std::vector<std::int64_t>>();
    auto ids = ids_arg(call, key);
    if (!ids) return std::move(ids).error();
    return std::optional<std::vector<std::int64_t>>(std::move(ids).value());
}

}  // namespace mirvane_lib::commands
