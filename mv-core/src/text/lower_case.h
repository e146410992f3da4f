#pragma once

#include <string>
#include <string_view>

namespace mv_core::text {

// `text` (UTF-8) with every character replaced by its full lower-case form
// (unconditional mappings: "İ" gives "i" and a combining dot above).
// Bytes that are not well-formed UTF-8 are kept as they are.
std::string to_lower_case(std::string_view text);

}  // namespace mv_core::text
