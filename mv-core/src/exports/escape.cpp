/*
 * Escapes and shapes text for the exported HTML and Markdown documents. Each escaper suits one
 * place: escape_html for markup, escape_markdown for running text and table cells, fence_safe for
 * literal text inside a code fence.
 */
#include "mv-core/src/exports/escape.h"

#include "mv-core/src/locale/locale.h"
#include "mv-core/src/text/white_space.h"

namespace mv_core::exports {

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Each input character is handled once, so the "&" of an inserted reference is not escaped
    // again: "a<b" becomes "a&lt;b".
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string escape_markdown(std::string_view text) {
    constexpr std::string_view kSpecial = "#*<>[\\]_|`";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // A line break would end a heading or table row. "\r\n" becomes two spaces.
        if (c == '\n' || c == '\r') {
            out += ' ';
        } else {
            if (kSpecial.find(c) != std::string_view::npos) out += '\\';
            out += c;
        }
    }
    return out;
}

std::string fence_safe(std::string_view text) {
    // Backslash escapes would show up literally inside a fence, so the characters themselves are
    // replaced; one or two backticks in a row stay.
    return locale::replace_all(text, "```", "\u02CB\u02CB\u02CB");
}

std::string_view trimmed(std::string_view text) noexcept { return text::trim_unicode_space(text); }

bool is_blank(std::string_view text) noexcept { return trimmed(text).empty(); }

std::string zero_padded(std::uint64_t number, std::size_t digits) {
    std::string text = std::to_string(number);
    // Longer numbers are never cut: with two digits, 7 gives "07" and 123 stays "123".
    if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    return text;
}

// Neither argument is escaped here, so the caller escapes the title beforehand. The head element
// is left open for the style sheet.
std::string html_page_start(std::string_view escaped_title, std::string_view lang) {
    std::string page = "<!doctype html>\n<html lang=\"";
    page += lang;
    page +=
        "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
        "content=\"width=device-width,initial-scale=1\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src "
        "'self'; style-src 'unsafe-inline'\">\n<title>";
    page += escaped_title;
    page += "</title>\n";
    return page;
}

}  // namespace mv_core::exports
