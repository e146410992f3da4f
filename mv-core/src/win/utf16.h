#pragma once

#include <string>
#include <string_view>

namespace mv_core::win {

// The one place where UTF-8 meets the UTF-16 of Win32 calls. Invalid input
// becomes U+FFFD rather than failing.
std::wstring to_utf16(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

}  // namespace mv_core::win
