#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mv_core::files {

// Paths are built from UTF-8 through char8_t: MinGW would read a plain
// std::string in the ANSI code page.
std::filesystem::path path_from_utf8(std::string_view utf8);

// The path as UTF-8; none when it cannot be converted (an unpaired
// surrogate in a Windows path).
std::optional<std::string> utf8_from_path(const std::filesystem::path& path);

// The path as UTF-8 for showing and for JSON; never fails. A lone surrogate
// of a Windows path, or a byte that starts no character of a POSIX one,
// becomes U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace mv_core::files
