/*
 * Builds the pattern text for one file type from a list of extensions, checking each before it is
 * joined to the rest.
 */
#include "app/src/shell/dialog_options.h"

namespace mirvane_lib::shell {
namespace {

bool is_plain_extension(const std::string& extension) {
    // With these tests a dot, semicolon or wildcard cannot get through: "tar.gz" fails at its dot.
    if (extension.empty() || extension.size() > 16) return false;
    for (const char c : extension) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9')) return false;
    }
    return true;
}

}  // namespace

std::string filter_pattern(const std::vector<std::string>& extensions) {
    std::string pattern;
    for (const std::string& extension : extensions) {
        std::string part;
        if (extension == "*") {
            part = "*.*";
        } else if (is_plain_extension(extension)) {
            part = "*." + extension;
        } else {
            continue;
        }
        // The separator goes before a part, so skipped entries leave no stray one: {"png", "a;b",
        // "jpg"} gives "*.png;*.jpg".
        if (!pattern.empty()) pattern += ';';
        pattern += part;
    }
    return pattern;
}

}  // namespace mirvane_lib::shell
