#pragma once

// Escaping and small text rules shared by the gallery, steps and
// bug-report documents.

#include <cstdint>
#include <string>
#include <string_view>

namespace mv_core::exports {

// & < > " ' as character references; everything else as it is.
std::string escape_html(std::string_view text);

// A line feed or carriage return becomes a space; a backslash goes before
// each of # * < > [ \ ] _ | and the backtick. Nothing else changes.
std::string escape_markdown(std::string_view text);

// `text` for the inside of a ``` fence: every run of three backticks
// becomes three modifier grave accents (U+02CB), so no line of the text
// can close the fence.
std::string fence_safe(std::string_view text);

// `text` without Unicode white space at either end; blank: nothing left.
std::string_view trimmed(std::string_view text) noexcept;
bool is_blank(std::string_view text) noexcept;

// `number` in decimal with at least `digits` digits, zero-padded.
std::string zero_padded(std::uint64_t number, std::size_t digits);

// The start of an exported HTML page, up to and including its title: the
// language, the viewport and a policy that allows only the page's own
// images and inline style. The style sheet and body follow.
std::string html_page_start(std::string_view escaped_title, std::string_view lang);

}  // namespace mv_core::exports
