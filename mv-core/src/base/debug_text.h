#pragma once

#include <string>
#include <string_view>

namespace mv_core {

// A text in double quotes as the log's Debug forms print it: quotes and
// backslashes escaped, \t \r \n \0 by name, other control characters as
// \u{hex}; everything else, non-ASCII included, stays as it is.
std::string debug_quoted(std::string_view text);

}  // namespace mv_core
