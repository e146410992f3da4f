#pragma once

#include <filesystem>
#include <string_view>

#include "mv-core/src/files/utf8_path.h"

namespace mv_history::store {

using mv_core::files::path_from_utf8;
using mv_core::files::utf8_from_path;

// `root` joined with a relative path of "/"-separated pieces, each appended
// on its own so the result uses this system's separator.
std::filesystem::path join_relative(const std::filesystem::path& root, std::string_view relative);

}  // namespace mv_history::store
