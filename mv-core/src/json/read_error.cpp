/*
 * Builds the wording of JSON reading errors. The describe functions turn a found value into a
 * phrase, and the builders at the end set such phrases into a ReadError whose line stays 0, so
 * display() shows the bare message until a position is filled in. Floating point values get their
 * text from format_float, which takes the shortest digits and a decimal exponent and chooses
 * between plain and exponent notation.
 */
#include "mv-core/src/json/read_error.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "mv-core/src/base/debug_text.h"

namespace mv_core::json {

std::string ReadError::display() const {
    if (!has_position()) return message;
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::string describe_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

std::string describe_unsigned(std::uint64_t value) {
    return "integer `" + std::to_string(value) + "`";
}

std::string describe_signed(std::int64_t value) {
    return "integer `" + std::to_string(value) + "`";
}

std::string describe_float(double value) { return "floating point `" + format_float(value) + "`"; }

std::string describe_string(std::string_view value) { return "string " + debug_quoted(value); }

namespace {

// Splits a finite, non-zero |value| into its shortest round-trip digits and
// the decimal exponent of the last digit: 2.5 gives ("25", -1).
void shortest_digits(double value, std::string& digits, int& exponent) {
    // The longest shortest-form double takes 24 characters, so the conversion can't run out of
    // room and its error code needs no check.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    digits.clear();
    for (char c : text.substr(0, e)) {
        if (c >= '0' && c <= '9') digits += c;
    }
    // The copy gives atoi the terminating null that a string_view lacks; atoi accepts the sign, so
    // "+03" reads as 3.
    const int scientific = std::atoi(std::string(text.substr(e + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // Moves the exponent from the first digit to the last: 1500 prints as 1.5e+03, so digits "15"
    // give 3 - 2 + 1 = 2.
    exponent = scientific - static_cast<int>(digits.size()) + 1;
}

}  // namespace

std::string format_float(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // signbit rather than a comparison with 0, so negative zero keeps its sign and comes out as
    // "-0.0".
    std::string out = std::signbit(value) ? "-" : "";
    if (value == 0) return out + "0.0";
    std::string digits;
    int k = 0;
    shortest_digits(std::fabs(value), digits, k);
    const int length = static_cast<int>(digits.size());
    const int kk = length + k;  // 10^(kk-1) <= |value| < 10^kk
    // Whole numbers below 10^16: 1500 has digits "15" and k = 2, giving "1500.0". 1e16 has kk = 17
    // and falls through to the exponent form.
    if (k >= 0 && kk <= 16) {
        out += digits + std::string(static_cast<std::size_t>(k), '0') + ".0";
    } else if (kk > 0 && kk <= 16) {
        // The point falls inside the digits: 12.5 has digits "125" and kk = 2.
        out += digits.substr(0, static_cast<std::size_t>(kk)) + "." +
               digits.substr(static_cast<std::size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        // Small fractions down to 0.00001, where kk = -4 puts four zeros before the 1; 0.000001
        // has kk = -5 and becomes "1e-6".
        out += "0." + std::string(static_cast<std::size_t>(-kk), '0') + digits;
    } else {
        // One digit goes before the point, so the exponent is kk - 1: 1.5e-7 has kk = -6.
        out += digits.substr(0, 1);
        if (length > 1) out += "." + digits.substr(1);
        out += "e" + std::to_string(kk - 1);
    }
    return out;
}

// `found` goes in as it stands, so callers pass a finished phrase such as those of the describe
// functions; a raw value would appear without its kind or quotes.
ReadError invalid_type(std::string_view found, std::string_view expected) {
    return {"invalid type: " + std::string(found) + ", expected " + std::string(expected)};
}

ReadError invalid_value(std::string_view found, std::string_view expected) {
    return {"invalid value: " + std::string(found) + ", expected " + std::string(expected)};
}

ReadError invalid_length(std::size_t length, std::string_view expected) {
    return {"invalid length " + std::to_string(length) + ", expected " + std::string(expected)};
}

ReadError duplicate_field(std::string_view key) {
    return {"duplicate field `" + std::string(key) + "`"};
}

ReadError missing_field(std::string_view key) {
    return {"missing field `" + std::string(key) + "`"};
}

// The wording follows the number of names: none, one alone, two joined by "or", and from three on
// a plain comma list, as in "expected one of `a`, `b`, `c`".
ReadError unknown_variant(std::string_view found, const std::vector<std::string_view>& names) {
    std::string message = "unknown variant `" + std::string(found) + "`, ";
    if (names.empty()) return {message + "there are no variants"};
    message += "expected ";
    if (names.size() == 1) return {message + "`" + std::string(names[0]) + "`"};
    if (names.size() == 2) {
        return {message + "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`"};
    }
    message += "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) message += ", ";
        message += "`" + std::string(names[i]) + "`";
    }
    return {message};
}

}  // namespace mv_core::json
