#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/base/result.h"

namespace mv_core::json {

// A failure to read JSON into a typed value. Text read from a document
// carries the line (from 1) and column where reading stopped; values read
// from an already parsed tree carry none (line 0).
struct ReadError {
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;

    bool has_position() const noexcept { return line != 0; }
    // "invalid type: null, expected a boolean at line 3 column 17"
    std::string display() const;

    friend bool operator==(const ReadError&, const ReadError&) = default;
};

template <typename T>
using Read = Result<T, ReadError>;
using ReadStatus = Status<ReadError>;

// What a reader found where it expected something else, as the messages
// describe it: null, boolean `true`, integer `-1`, floating point `2.5`,
// string "abc", map, sequence.
std::string describe_bool(bool value);
std::string describe_unsigned(std::uint64_t value);
std::string describe_signed(std::int64_t value);
std::string describe_float(double value);
std::string describe_string(std::string_view value);
inline constexpr std::string_view kDescribeNull = "null";
inline constexpr std::string_view kDescribeMap = "map";
inline constexpr std::string_view kDescribeSeq = "sequence";

// A double in its shortest round-trip form, always with a fraction or an
// exponent: 1.0, 2.5, 1e20, 1.5e-7.
std::string format_float(double value);

// The message forms shared by every typed reader.
ReadError invalid_type(std::string_view found, std::string_view expected);
ReadError invalid_value(std::string_view found, std::string_view expected);
ReadError invalid_length(std::size_t length, std::string_view expected);
ReadError duplicate_field(std::string_view key);
ReadError missing_field(std::string_view key);
ReadError unknown_variant(std::string_view found, const std::vector<std::string_view>& names);

}  // namespace mv_core::json
