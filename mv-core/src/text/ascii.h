#pragma once

#include <string>
#include <string_view>

namespace mv_core::text {

// Case folding of the ASCII letters alone: every other byte, UTF-8 ones
// included, stays as it is. For names fixed by protocols and by Windows
// (media types, drive letters, key names), not for text shown to people.
constexpr char to_lower_ascii(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char to_upper_ascii(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string to_lower_ascii(std::string_view text);
std::string to_upper_ascii(std::string_view text);

bool equals_ignoring_case(std::string_view a, std::string_view b) noexcept;
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) noexcept;

}  // namespace mv_core::text
