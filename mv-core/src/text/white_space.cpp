/*
 * Trims Unicode white space from UTF-8 text by trying one, two and three bytes at each end. decode
 * turns a slice holding one whole character into its code point; a slice of the wrong shape gives
 * U+FFFD, which is no space.
 */
#include "mv-core/src/text/white_space.h"

#include <cstddef>

namespace mv_core::text {

bool is_unicode_space(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

namespace {

// Every white-space character is at most three bytes long in UTF-8;
// overlong forms are not characters.
char32_t decode(std::string_view bytes) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    switch (bytes.size()) {
        case 1:
            return b(0) < 0x80 ? b(0) : 0xFFFD;
        case 2:
            if ((b(0) & 0xE0) != 0xC0 || (b(1) & 0xC0) != 0x80) return 0xFFFD;
            // Lead bytes C0 and C1 start overlong forms: C0 A0 would otherwise pass as a space.
            return b(0) < 0xC2 ? 0xFFFD
                               : static_cast<char32_t>(((b(0) & 0x1F) << 6) | (b(1) & 0x3F));
        case 3:
            if ((b(0) & 0xF0) != 0xE0 || (b(1) & 0xC0) != 0x80 || (b(2) & 0xC0) != 0x80)
                return 0xFFFD;
            if (b(0) == 0xE0 && b(1) < 0xA0) return 0xFFFD;  // overlong
            return static_cast<char32_t>(((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) |
                                         (b(2) & 0x3F));
        default:
            return 0xFFFD;
    }
}

// The length of a white-space character at the start of `text`, or 0.
std::size_t space_at_front(std::string_view text) {
    for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
        if (is_unicode_space(decode(text.substr(0, n)))) return n;
    }
    return 0;
}

std::size_t space_at_back(std::string_view text) {
    for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
        // Growing from the end is unambiguous, since continuation bytes alone decode to U+FFFD:
        // for E3 80 80 (U+3000), one and two bytes fail and three match.
        if (is_unicode_space(decode(text.substr(text.size() - n)))) return n;
    }
    return 0;
}

}  // namespace

// Each length found is at least 1, so both loops end. A text of white space alone is emptied by
// the first loop. The result points into the caller's bytes, which must outlive it.
std::string_view trim_unicode_space(std::string_view text) noexcept {
    while (const std::size_t n = space_at_front(text)) text.remove_prefix(n);
    while (const std::size_t n = space_at_back(text)) text.remove_suffix(n);
    return text;
}

}  // namespace mv_core::text
