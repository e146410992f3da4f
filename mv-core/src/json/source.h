#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/json/read_error.h"

namespace mv_core::json {

// A JSON number as the reader found it.
struct Number {
    enum class Kind { Unsigned, Signed, Float } kind = Kind::Unsigned;
    std::uint64_t u = 0;  // Unsigned: any value
    std::int64_t i = 0;   // Signed: always negative
    double f = 0;         // Float: written with a fraction or exponent, or too large

    std::string describe() const;
};

enum class Shape { Object, Array };

// Where typed readers take their JSON from: the text of a document (with
// positions in the errors) or an already parsed tree (the command bridge).
// Readers are written once against this interface, so both roads share one
// set of record rules. Each method reads exactly one value or one step of an
// object or array, in the order the value's members come.
class Source {
public:
    virtual ~Source() = default;

    // Scalars. `expected` names the wanted type in an invalid-type message.
    virtual Read<bool> read_bool() = 0;  // "a boolean"
    // `expected` names what a non-string is refused as ("variant identifier").
    virtual Read<std::string> read_string(std::string_view expected = "a string") = 0;
    virtual Read<Number> read_number(std::string_view expected) = 0;
    // Takes a null and answers true; answers false and leaves any other value.
    virtual Read<bool> take_null() = 0;
    // Whether the next value is a string; reads nothing.
    virtual bool next_is_string() = 0;
    // A null and nothing else, "unit" in the message.
    virtual ReadStatus read_unit() = 0;
    // Any well-formed value, dropped.
    virtual ReadStatus skip_value() = 0;

    // Enters an object or an array; any other value fails as invalid type
    // with `expected` ("struct General", "a sequence").
    virtual Read<Shape> begin(std::string_view expected, bool accept_object, bool accept_array) = 0;
    // In an object: the next key, or none at its end. Call value_start()
    // before reading or skipping the member's value.
    virtual Read<std::optional<std::string>> next_key() = 0;
    virtual ReadStatus value_start() = 0;
    // Leaves the object; every member must have been read.
    virtual ReadStatus end_object() = 0;
    // In an array: whether another element follows.
    virtual Read<bool> next_element() = 0;
    // Leaves the array; elements left over fail.
    virtual ReadStatus end_array() = 0;

    // A plain enumeration: its name as a string, or an object with the name
    // as its only key and null as its value. Answers the index in `names`.
    virtual Read<std::size_t> read_unit_variant(const std::vector<std::string_view>& names) = 0;

    // The next value, kept aside so it can be read twice (tagged records
    // find their tag first). The copy reports errors without positions.
    virtual Read<std::unique_ptr<Source>> buffer_value() = 0;

    // Gives a position-less error the position where reading stands now.
    virtual ReadError locate(ReadError error) const = 0;
};

// Common typed reads over any Source.
Read<std::uint32_t> read_u32(Source& source);
Read<std::int32_t> read_i32(Source& source);
Read<std::uint64_t> read_u64(Source& source);
Read<std::int64_t> read_i64(Source& source);
// A string or null (none).
Read<std::optional<std::string>> read_optional_string(Source& source);
// An array whose elements are all strings.
Read<std::vector<std::string>> read_string_list(Source& source);

}  // namespace mv_core::json
