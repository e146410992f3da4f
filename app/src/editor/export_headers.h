#pragma once

// The request headers of the editor's export, read as the page sends them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirvane_lib::editor {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The value of the header `name` (lower case, as the host passes names) when
// it is text: every byte visible ASCII (0x20 to 0x7E) or a tab. A header
// that is present but not text counts as missing, and so does one that was
// sent twice, whose meaning would depend on which copy is read.
std::optional<std::string> header_text(const Headers& headers, std::string_view name);

// Decodes "%XX" escapes (either case of hex digit); a "%" without two hex
// digits after it stays as it is. The bytes are then read as UTF-8, an
// invalid sequence becoming U+FFFD. None when the result would hold a NUL
// or another control character: Windows would cut or refuse the name at
// that point, so the file written would not be the one checked.
std::optional<std::string> percent_decode(std::string_view text);

// A signed 64-bit decimal number: an optional "+" or "-", then digits only,
// without overflow.
std::optional<std::int64_t> parse_row_id(std::string_view text);

}  // namespace mirvane_lib::editor
