/*
 * Passes a path to the mv-core conversion, which gives its UTF-8 text.
 */
#include "app/src/commands/path_text.h"

#include "mv-core/src/files/utf8_path.h"

namespace mirvane_lib::commands {

std::string path_text(const std::filesystem::path& path) { return mv_core::files::path_text(path); }

}  // namespace mirvane_lib::commands
