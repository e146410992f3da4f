/*
 * Reads values out of request headers: header_text picks one value, percent_decode turns escaped
 * text into UTF-8, and parse_row_id turns digits into a number. They share no state, and each
 * answers none on input it refuses.
 */
#include "app/src/editor/export_headers.h"

#include <charconv>

#include "mv-core/src/text/utf8.h"

namespace mirvane_lib::editor {
namespace {

bool is_header_text(std::string_view value) {
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return false;
    }
    return true;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// An empty value passes the text check, so it comes back as an empty string and not as none.
std::optional<std::string> header_text(const Headers& headers, std::string_view name) {
    const std::string* found = nullptr;
    for (const auto& [key, value] : headers) {
        if (key != name) continue;
        if (found) return std::nullopt;
        found = &value;
    }
    if (!found || !is_header_text(*found)) return std::nullopt;
    return *found;
}

// Works in two passes, since one character can span several escapes: "%C3%A9" first becomes two
// bytes, then the single character U+00E9.
std::optional<std::string> percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be there: "%4" at the end fails the length test and "%2G" fails on its
        // second digit, so the "%" is copied alone and the rest is read as plain text.
        const int high = text[i] == '%' && i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
        const int low = high >= 0 ? hex_value(text[i + 2]) : -1;
        if (low >= 0) {
            bytes.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            bytes.push_back(text[i]);
        }
    }
    std::string out;
    out.reserve(bytes.size());
    for (std::string_view rest = bytes; !rest.empty();) {
        const mv_core::text::Utf8Char next = mv_core::text::front_char(rest);
        if (next.code < 0x20 || next.code == 0x7F) return std::nullopt;
        mv_core::text::append_utf8(next.code, out);
        rest.remove_prefix(next.length);
    }
    return out;
}

std::optional<std::int64_t> parse_row_id(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    // Only one sign was removed, so "+-5" fails here on the second. Past this check `text` holds
    // at least one digit, which makes front() below valid.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    // from_chars takes a "-" but no "+".
    const std::string_view number = text.front() == '+' ? text.substr(1) : text;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

}  // namespace mirvane_lib::editor
