/*
 * Builds the common typed reads out of the steps a Source offers, so they work the same over text
 * or a parsed tree. Integer reads take a Number and narrow it to the wanted type after a range
 * check, while the string reads combine null, array and string steps. A failed step ends the read
 * and its error is passed up.
 */
#include "mv-core/src/json/source.h"

#include <limits>

namespace mv_core::json {

std::string Number::describe() const {
    switch (kind) {
        case Kind::Unsigned:
            return describe_unsigned(u);
        case Kind::Signed:
            return describe_signed(i);
        case Kind::Float:
            return describe_float(f);
    }
    return {};
}

namespace {

// Integers that must fit [min, max]; floats are the wrong type.
template <typename T>
Read<T> read_integer(Source& source, std::string_view expected) {
    auto number = source.read_number(expected);
    if (!number) return std::move(number).error();
    const Number& n = *number;
    switch (n.kind) {
        case Number::Kind::Unsigned:
            // The comparison is made in 64 bits before narrowing, so for u32 4294967295 passes and
            // 4294967296 falls through to the invalid value below instead of wrapping to 0.
            if (n.u <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                return static_cast<T>(n.u);
            }
            break;
        case Number::Kind::Signed:
            // A Signed number is negative, so an unsigned T has no branch for it and refuses it as
            // an invalid value. For i32, -2147483648 is the lowest accepted.
            if constexpr (std::numeric_limits<T>::is_signed) {
                if (n.i >= static_cast<std::int64_t>(std::numeric_limits<T>::min())) {
                    return static_cast<T>(n.i);
                }
            }
            break;
        case Number::Kind::Float:
            // The kind decides, not the value: 1.0 is refused although it is whole.
            return source.locate(invalid_type(n.describe(), expected));
    }
    return source.locate(invalid_value(n.describe(), expected));
}

}  // namespace

Read<std::uint32_t> read_u32(Source& source) { return read_integer<std::uint32_t>(source, "u32"); }
Read<std::int32_t> read_i32(Source& source) { return read_integer<std::int32_t>(source, "i32"); }
Read<std::uint64_t> read_u64(Source& source) { return read_integer<std::uint64_t>(source, "u64"); }
Read<std::int64_t> read_i64(Source& source) { return read_integer<std::int64_t>(source, "i64"); }

Read<std::optional<std::string>> read_optional_string(Source& source) {
    // Null is tried first because take_null() leaves any other value in place for read_string().
    auto is_null = source.take_null();
    if (!is_null) return std::move(is_null).error();
    if (*is_null) return std::optional<std::string>();
    auto text = source.read_string();
    if (!text) return std::move(text).error();
    return std::optional<std::string>(std::move(*text));
}

Read<std::vector<std::string>> read_string_list(Source& source) {
    auto shape = source.begin("a sequence", false, true);
    if (!shape) return std::move(shape).error();
    std::vector<std::string> items;
    while (true) {
        auto more = source.next_element();
        if (!more) return std::move(more).error();
        if (!*more) break;
        auto item = source.read_string();
        if (!item) return std::move(item).error();
        items.push_back(std::move(*item));
    }
    // next_element() answers false without taking the bracket, so end_array() is still needed.
    auto end = source.end_array();
    if (!end) return std::move(end).error();
    return items;
}

}  // namespace mv_core::json
