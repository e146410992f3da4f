/*
 * Splits Windows paths by text alone, without asking the file system. analyse recognises the kind
 * of prefix and gives the root's length and whether the path is absolute; the public functions
 * build on that result. final_component and parent_folder scan back from the end but stop at the
 * root, so a drive or share is not taken for a file name. The views they return point into the
 * caller's text.
 */
#include "mv-core/src/files/windows_path.h"

namespace mv_core::files {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_drive(std::string_view text) {
    return text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':';
}

// The index of the first separator at or after `from`, or the path's size.
std::size_t next_separator(std::string_view path, std::size_t from, bool backslash_only) {
    std::size_t i = from;
    while (i < path.size() && !(backslash_only ? path[i] == '\\' : is_separator(path[i]))) ++i;
    return i;
}

struct Root {
    std::size_t length = 0;
    bool absolute = false;
};

// "server\share\" after a share's leading separators; absolute once both
// names are there, with or without the separator after the share.
Root share_root(std::string_view path, std::size_t start, bool backslash_only) {
    const std::size_t server_end = next_separator(path, start, backslash_only);
    // No server name, or nothing after it: "\\server" is all root, 8 characters, and not absolute.
    if (server_end == start || server_end == path.size()) return {server_end, false};
    const std::size_t share_end = next_separator(path, server_end + 1, backslash_only);
    if (share_end == server_end + 1) return {server_end + 1, false};
    // "\\server\share\x" has its share end at index 14, so the root is 15 long and x is the first
    // component.
    return {share_end < path.size() ? share_end + 1 : share_end, true};
}

Root analyse(std::string_view path) {
    const bool doubled = path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
    // Verbatim ("\\?\") and device ("\\.\") paths: only backslashes separate.
    if (path.size() >= 4 && path[0] == '\\' && path[1] == '\\' &&
        (path[2] == '?' || path[2] == '.') && path[3] == '\\') {
        // This form has to be tested before the plain share below, which would otherwise read
        // "\\?\C:\x" as server "?" with share "C:".
        const std::string_view rest = path.substr(4);
        if (path[2] == '?' && is_drive(rest)) {
            // Four prefix characters plus "C:\" make 7, or plus a bare "C:" make 6.
            return {rest.size() >= 3 && rest[2] == '\\' ? 7u : 6u, true};
        }
        if (path[2] == '?' && rest.substr(0, 4) == "UNC\\") {
            Root share = share_root(path, 8, true);
            // The verbatim prefix alone makes the path absolute, even when the server or share
            // name is missing.
            share.absolute = true;
            return share;
        }
        const std::size_t end = next_separator(path, 4, true);
        return {end < path.size() ? end + 1 : end, true};
    }
    if (doubled) return share_root(path, 2, false);
    if (is_drive(path)) {
        if (path.size() >= 3 && is_separator(path[2])) return {3, true};
        // "C:x" depends on the current folder of drive C, so it has a root of 2 but is not
        // absolute.
        return {2, false};
    }
    if (!path.empty() && is_separator(path[0])) return {1, false};
    return {};
}

}  // namespace

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::size_t root_length(std::string_view path) { return analyse(path).length; }

bool is_absolute(std::string_view path) { return analyse(path).absolute; }

std::string_view final_component(std::string_view path) {
    const std::size_t root = root_length(path);
    std::size_t start = path.size();
    while (start > root && !is_separator(path[start - 1])) --start;
    return path.substr(start);
}

std::optional<std::string_view> parent_folder(std::string_view path) {
    const std::size_t root = root_length(path);
    // For "C:\a\b\" the end moves from 7 to 6, to 5 once b is dropped, then to 4, giving "C:\a".
    // For "C:\a" it stops at the root, giving "C:\" with its separator.
    std::size_t end = path.size();
    while (end > root && is_separator(path[end - 1])) --end;  // "a\b\" names b
    if (end <= root) return std::nullopt;
    while (end > root && !is_separator(path[end - 1])) --end;  // drop the final component
    while (end > root && is_separator(path[end - 1])) --end;
    if (end == 0) return std::nullopt;
    return path.substr(0, end);
}

}  // namespace mv_core::files
