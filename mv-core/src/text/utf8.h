#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mv_core::text {

// One character at the front of a UTF-8 text: its code point and how many
// bytes it takes. A byte that starts no well-formed character counts as
// one character of its own (U+FFFD), so every text can be walked.
struct Utf8Char {
    char32_t code = 0;
    std::size_t length = 0;
};

// The first character of `text`, which must not be empty.
Utf8Char front_char(std::string_view text) noexcept;

// The number of characters (code points) in `text`.
std::size_t count_chars(std::string_view text) noexcept;

// Appends one code point as UTF-8.
void append_utf8(char32_t code, std::string& out);

// U+0000 to U+001F and U+007F to U+009F.
constexpr bool is_control_char(char32_t c) noexcept {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

}  // namespace mv_core::text
