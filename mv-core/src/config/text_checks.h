#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text repairs and comparisons of settings values. Lengths count Unicode
// characters; trimming removes Unicode white space.
namespace mv_core::config {

// Without control characters, cut to at most `max_chars` characters, then
// trimmed; the cut comes first, so leading blanks use up the limit.
std::string clean_text(std::string_view text, std::size_t max_chars);

// The one form in which application names are compared: trimmed, ASCII
// letters lowercased, one trailing ".exe" removed.
std::string normalize_app(std::string_view app);

// Whether one of the comma-separated `terms` (trimmed, empty ones skipped)
// occurs in `haystack`, both lowercased by the full Unicode mapping.
bool contains_any(std::string_view haystack, std::string_view terms);

}  // namespace mv_core::config
