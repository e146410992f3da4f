/*
 * Folds or compares whole texts byte by byte through the one-character functions of the header, so
 * folding never changes a length.
 */
#include "mv-core/src/text/ascii.h"

#include <algorithm>

namespace mv_core::text {

std::string to_lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = to_lower_ascii(c);
    return out;
}

std::string to_upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = to_upper_ascii(c);
    return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) noexcept {
    // Sizes are compared first, since std::equal would otherwise read past the end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return to_lower_ascii(x) == to_lower_ascii(y);
           });
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) noexcept {
    // A text that is too short fails here; an empty prefix matches any text.
    return text.size() >= prefix.size() &&
           equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace mv_core::text
