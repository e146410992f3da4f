#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Windows path rules as plain text functions, so that every host applies the
// same rules to drive letters, shares and separators.
namespace mv_core::files {

// Backslash and slash both separate components.
bool is_separator(char c);

// The length of the path's prefix and root: 3 for "C:\", 2 for the
// drive-relative "C:", 1 for the rooted "\x", the whole "\\server\share\"
// for a share, 0 for a relative path.
std::size_t root_length(std::string_view path);

// A drive or share followed by a root ("C:\x", "\\server\share\x"), or a
// verbatim or device path ("\\?\C:\x", "\\.\pipe\x").
bool is_absolute(std::string_view path);

// The text after the last separator that follows the root; empty when the
// path ends with a separator or is only a root.
std::string_view final_component(std::string_view path);

// The path without its final component and the separators before it; none
// for a root or a relative path of one component.
std::optional<std::string_view> parent_folder(std::string_view path);

}  // namespace mv_core::files
