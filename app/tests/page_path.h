#pragma once

// A file of a test's folder as a page sends its path.
#include <filesystem>
#include <string>

#include "mv-core/src/files/utf8_path.h"

namespace mirvane_lib::testing_support {

// A Windows path, which natively is "//tmp/x": a share that POSIX reads as
// "/tmp/x".
inline std::string page_path_of(const std::filesystem::path& local) {
#ifdef _WIN32
    return mv_core::files::path_text(local);
#else
    return "/" + local.string();
#endif
}

}  // namespace mirvane_lib::testing_support
