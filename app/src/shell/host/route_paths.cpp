/*
 * Plain string rules that tie a request path to a window, used by both the checks and the routes,
 * with no state kept.
 */
#include "app/src/shell/host/route_paths.h"

namespace mirvane_lib::shell::host {

std::string_view document_label(std::string_view asset_path) {
    if (asset_path == "/editor.html") return "editor";
    if (asset_path == "/preview.html") return "preview";
    return "main";
}

bool split_two(std::string_view rest, std::string& first, std::string& second) {
    const std::size_t slash = rest.find('/');
    // For "main/" the slash is at 4 and 5 >= 5, so an empty second name fails.
    if (slash == std::string_view::npos || slash == 0 || slash + 1 >= rest.size()) return false;
    if (rest.find('/', slash + 1) != std::string_view::npos) return false;
    first = std::string(rest.substr(0, slash));
    second = std::string(rest.substr(slash + 1));
    return true;
}

}  // namespace mirvane_lib::shell::host
