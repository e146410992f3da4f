#pragma once

#include <string_view>

namespace mv_core::text {

// Characters with the Unicode White_Space property (tab to carriage
// return, space, NEL, no-break space, the wide and narrow spaces, the line
// and paragraph separators, ideographic space).
bool is_unicode_space(char32_t c) noexcept;

// `text` (UTF-8) without white space at either end. Bytes that are not
// valid UTF-8 count as text, never as space.
std::string_view trim_unicode_space(std::string_view text) noexcept;

}  // namespace mv_core::text
