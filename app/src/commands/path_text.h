#pragma once

// A path as UTF-8 text for the pages: what cannot be represented (a lone
// UTF-16 surrogate in a Windows path) becomes U+FFFD instead of failing.
#include "mv-core/src/files/utf8_path.h"

namespace mirvane_lib::commands {

using mv_core::files::path_text;

}  // namespace mirvane_lib::commands
