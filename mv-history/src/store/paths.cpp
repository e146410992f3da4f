/*
 * Splits the relative text at each "/" and appends the pieces to a copy of the root one by one.
 */
#include "mv-history/src/store/paths.h"

namespace mv_history::store {

std::filesystem::path join_relative(const std::filesystem::path& root, std::string_view relative) {
    std::filesystem::path joined = root;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = relative.find('/', start);
        // For the last piece `end` is npos, and substr stops at the end of the text.
        joined /= path_from_utf8(relative.substr(start, end - start));
        if (end == std::string_view::npos) return joined;
        start = end + 1;
    }
}

}  // namespace mv_history::store
