#pragma once

#include <filesystem>
#include <string>

namespace mirvane_lib::commands {

// A path as UTF-8 text for the pages. What cannot be represented (a lone
// UTF-16 surrogate in a Windows path) becomes U+FFFD instead of failing.
std::string path_text(const std::filesystem::path& path);

}  // namespace mirvane_lib::commands
