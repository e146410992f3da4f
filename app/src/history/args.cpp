/*
 * Turns the members of a call's JSON arguments into typed values. Each required reader gives arg a
 * small parse function, and arg passes it to read_command_arg with the command's name and the key.
 * The optional readers ask given first and then use the required reader of the same type, so a
 * value that is present but wrong is still an error. No state is kept between calls.
 */
#include "app/src/history/args.h"

#include <utility>

#include "app/src/command_args.h"
#include "mv-core/src/json/source.h"

namespace mirvane_lib::history {
namespace {

using mv_core::json::Read;
using mv_core::json::Source;

template <typename T, typename Reader>
Arg<T> arg(const CommandCall& call, std::string_view key, Reader&& read) {
    return read_command_arg<T>(call.args, call.name, key, std::forward<Reader>(read));
}

// Pulls the array element by element. A failure at any point drops the ids gathered so far, so [1,
// "x"] gives an error and not [1]. An empty array gives an empty vector, and the length is not
// limited here.
Read<std::vector<std::int64_t>> read_ids(Source& source) {
    auto shape = source.begin("a sequence", false, true);
    if (!shape) return std::move(shape).error();
    std::vector<std::int64_t> ids;
    for (;;) {
        auto more = source.next_element();
        if (!more) return std::move(more).error();
        // The result has two layers: a failed one is a parse error, while a good one holding false
        // is the normal end of the array.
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
    // The arguments need not be an object, so the type is tested before find; such a call counts
    // as not given.
    if (!call.args.is_object()) return false;
    const auto member = call.args.find(key);
    return member != call.args.end() && !member->is_null();
}

}  // namespace

Arg<bool> bool_arg(const CommandCall& call, std::string_view key) {
    return arg<bool>(call, key, [](Source& source) { return source.read_bool(); });
}

Arg<std::int64_t> i64_arg(const CommandCall& call, std::string_view key) {
    return arg<std::int64_t>(call, key,
                             [](Source& source) { return mv_core::json::read_i64(source); });
}

Arg<std::uint64_t> u64_arg(const CommandCall& call, std::string_view key) {
    return arg<std::uint64_t>(call, key,
                              [](Source& source) { return mv_core::json::read_u64(source); });
}

Arg<Text> text_arg(const CommandCall& call, std::string_view key) {
    return arg<Text>(call, key, [](Source& source) -> Read<Text> {
        auto text = source.read_string();
        if (!text) return std::move(text).error();
        return Text{std::move(text).value()};
    });
}

Arg<std::vector<std::int64_t>> ids_arg(const CommandCall& call, std::string_view key) {
    return arg<std::vector<std::int64_t>>(call, key, read_ids);
}

// For a key n, null gives an empty optional, 7 gives 7, and "7" is still an argument error.
Arg<std::optional<std::int64_t>> optional_i64_arg(const CommandCall& call, std::string_view key) {
    if (!given(call, key)) return std::optional<std::int64_t>();
    auto value = i64_arg(call, key);
    if (!value) return std::move(value).error();
    return std::optional<std::int64_t>(*value);
}

Arg<std::optional<std::vector<std::int64_t>>> optional_ids_arg(const CommandCall& call,
                                                               std::string_view key) {
    // An absent list stays distinct from an empty one: [] comes back as a present vector with no
    // ids.
    if (!given(call, key)) return std::optional<std::vector<std::int64_t>>();
    auto ids = ids_arg(call, key);
    if (!ids) return std::move(ids).error();
    return std::optional<std::vector<std::int64_t>>(std::move(ids).value());
}

}  // namespace mirvane_lib::history
