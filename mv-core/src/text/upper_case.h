#pragma once

#include <string>

namespace mv_core::text {

// Appends the full upper-case form of one code point as UTF-8: one to three
// code points ("ß" gives "SS"), or the code point itself when it has none.
void append_upper_case(char32_t code, std::string& out);

}  // namespace mv_core::text
