#include "mv-history/src/store/paths.h"

#include <exception>

namespace mv_history::store {

std::filesystem::path path_from_utf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::optional<std::string> utf8_from_path(const std::filesystem::path& path) {
    try {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::filesystem::path join_relative(const std::filesystem::path& root, std::string_view relative) {
    std::filesystem::path joined = root;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = relative.find('/', start);
        joined /= path_from_utf8(relative.substr(start, end - start));
        if (end == std::string_view::npos) return joined;
        start = end + 1;
    }
}

}  // namespace mv_history::store
