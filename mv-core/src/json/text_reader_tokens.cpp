// The JSON text reader's tokens: literal words, strings with their escapes,
// and numbers.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "mv-core/src/json/text_reader.h"
#include "mv-core/src/json/text_syntax.h"
#include "mv-core/src/json/utf8_check.h"
#include "mv-core/src/text/utf8.h"

namespace mv_core::json {

// Matches the rest of a word whose first letter the caller has taken. What follows is not looked
// at: in "nullx" the word passes and the x is left for the next step to refuse.
ReadStatus TextReader::parse_ident(std::string_view rest) {
    for (char wanted : rest) {
        if (at_end()) return error(kEofValue);
        // The character is taken before it is compared, so the error's column is that of the wrong
        // letter.
        const char c = text_[index_++];
        if (c != wanted) return error("expected ident");
    }
    return {};
}

Read<unsigned> TextReader::parse_hex4() {
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        if (at_end()) return error(kEofString);
        const char c = text_[index_++];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return error(kInvalidEscape);
        // Each digit moves the earlier ones up by four bits: 00e9 gives 14 * 16 + 9 = 233. Four
        // digits cannot exceed 0xFFFF.
        value = value * 16 + digit;
    }
    return value;
}

ReadStatus TextReader::parse_escape(std::string& out) {
    if (at_end()) return error(kEofString);
    const char c = text_[index_++];
    switch (c) {
        case '"':
            out += '"';
            return {};
        case '\\':
            out += '\\';
            return {};
        case '/':
            out += '/';
            return {};
        case 'b':
            out += '\b';
            return {};
        case 'f':
            out += '\f';
            return {};
        case 'n':
            out += '\n';
            return {};
        case 'r':
            out += '\r';
            return {};
        case 't':
            out += '\t';
            return {};
        case 'u':
            break;
        default:
            return error(kInvalidEscape);
    }
    auto first = parse_hex4();
    if (!first) return std::move(first).error();
    const unsigned n1 = *first;
    // A trailing surrogate cannot come first. With it refused, the next test needs only to tell
    // leading surrogates from ordinary code points.
    if (n1 >= 0xDC00 && n1 <= 0xDFFF) return error("lone leading surrogate in hex escape");
    if (n1 < 0xD800 || n1 > 0xDBFF) {
        text::append_utf8(static_cast<char32_t>(n1), out);
        return {};
    }
    // A leading surrogate must be followed by an escaped trailing one.
    for (char wanted : {'\\', 'u'}) {
        if (at_end()) return error(kEofString);
        if (text_[index_++] != wanted) return error("unexpected end of hex escape");
    }
    auto second = parse_hex4();
    if (!second) return std::move(second).error();
    const unsigned n2 = *second;
    if (n2 < 0xDC00 || n2 > 0xDFFF) return error("lone leading surrogate in hex escape");
    // Each half carries ten bits. D83D and DE00 give 0x3D << 10 = 0xF400, joined with 0x200 to
    // 0xF600, and adding 0x10000 gives 0x1F600. The highest pair gives 0x10FFFF, the last Unicode
    // code point.
    text::append_utf8(static_cast<char32_t>((((n1 - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000),
                      out);
    return {};
}

// After the opening quote.
Read<std::string> TextReader::parse_string_body() {
    std::string out;
    while (true) {
        if (at_end()) return error(kEofString);
        const char c = text_[index_];
        if (c == '"') {
            ++index_;
            // Raw bytes are copied unchecked and the whole text is tested once here, so this error
            // is placed after the closing quote. Scanning by bytes works because no byte of a
            // multi-byte UTF-8 character equals a quote or a backslash.
            if (!is_valid_utf8(out)) return error("invalid unicode code point");
            return out;
        }
        if (c == '\\') {
            ++index_;
            if (auto ok = parse_escape(out); !ok) return std::move(ok).error();
            continue;
        }
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
            ++index_;
            return error("control character (\\u0000-\\u001F) found while parsing a string");
        }
        out += c;
        ++index_;
    }
}

// After the sign, at the first digit.
Read<Number> TextReader::parse_number_body(bool positive) {
    // Steps back over the minus so that the text given to strtod below includes it.
    const std::size_t start = index_ - (positive ? 0 : 1);
    if (at_end()) return error(kEofValue);
    const char first = text_[index_++];
    if (first == '0') {
        // A leading zero must stand alone before any fraction or exponent: 0 and 0.5 pass, 01
        // fails at the 1.
        if (!at_end() && is_digit(peek())) return peek_error(kInvalidNumber);
    } else if (!is_digit(first)) {
        return error(kInvalidNumber);
    }
    while (!at_end() && is_digit(peek())) ++index_;
    bool is_float = false;
    if (!at_end() && peek() == '.') {
        // A fraction or an exponent makes the number a float whatever its value, so 1.0 and 1e2
        // never become integers.
        is_float = true;
        ++index_;
        if (at_end()) return peek_error(kEofValue);
        if (!is_digit(peek())) return peek_error(kInvalidNumber);
        while (!at_end() && is_digit(peek())) ++index_;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
        is_float = true;
        ++index_;
        if (!at_end() && (peek() == '+' || peek() == '-')) ++index_;
        if (at_end()) return error(kEofValue);
        // At least one digit must follow the exponent's sign, so 1e+ fails.
        if (!is_digit(text_[index_++])) return error(kInvalidNumber);
        while (!at_end() && is_digit(peek())) ++index_;
    }
    const char* begin = text_.data() + start;
    const char* end = text_.data() + index_;
    Number n;
    if (!is_float) {
        std::uint64_t magnitude = 0;
        // from_chars accepts no minus for an unsigned type, so the digits are parsed alone.
        const char* digits = positive ? begin : begin + 1;
        const auto parsed = std::from_chars(digits, end, magnitude);
        // A magnitude above 18446744073709551615 fails here and goes on to be read as a float.
        if (parsed.ec == std::errc()) {
            if (positive) {
                n.kind = Number::Kind::Unsigned;
                n.u = magnitude;
                return n;
            }
            // Unsigned subtraction wraps, so 5 becomes 2^64 - 5, which converts to -5. A magnitude
            // of 2^63 gives the lowest int64 and is kept, while 2^63 + 1 comes out positive and
            // fails the test below.
            const auto negated = static_cast<std::int64_t>(0 - magnitude);
            if (negated < 0) {
                n.kind = Number::Kind::Signed;
                n.i = negated;
                return n;
            }
            // -0 and magnitudes beyond the signed range read as floats.
        }
    }
    // strtod needs a terminated string, which a view into the text does not give, so the number is
    // copied out first.
    n.kind = Number::Kind::Float;
    // strtod tells overflow (HUGE_VAL) from underflow (a tiny value or 0).
    n.f = std::strtod(std::string(begin, end).c_str(), nullptr);
    // 1e999 is refused here, while a number too small to hold, such as 1e-999, is accepted as
    // whatever strtod returns.
    if (std::isinf(n.f)) return error("number out of range");
    return n;
}

}  // namespace mv_core::json
