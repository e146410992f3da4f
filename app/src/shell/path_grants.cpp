/*
 * Decides which paths may be written, by their text alone. canonical_path either refuses a path or
 * rewrites it with an upper-case drive letter and single backslashes. The grant functions and
 * claim_write all pass through it and then lower the ASCII letters to get the key they store or
 * compare. A file grant is spent by one claim, while a folder grant stays; one mutex guards both
 * lists.
 */
#include "app/src/shell/path_grants.h"

#include <algorithm>
#include <array>

#include "mv-core/src/text/ascii.h"

namespace mirvane_lib::shell {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// CON, PRN, AUX, NUL, COM0-9, LPT0-9 (also with superscript digits), and
// the console names: Windows opens the device whatever follows the first dot.
bool is_reserved_name(std::string_view component) {
    // A name without a dot is kept whole. "NUL .txt" is cut to "nul " and then trimmed to "nul".
    std::string base = mv_core::text::to_lower_ascii(component.substr(0, component.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    static constexpr std::array<std::string_view, 6> kNames = {"con", "prn",    "aux",
                                                               "nul", "conin$", "conout$"};
    if (std::find(kNames.begin(), kNames.end(), base) != kNames.end()) return true;
    if (base.size() < 4) return false;
    const std::string_view stem = std::string_view(base).substr(0, 3);
    if (stem != "com" && stem != "lpt") return false;
    // The superscript digits take two bytes in UTF-8, hence the string comparisons; "com10" leaves
    // "10" and is not reserved.
    const std::string_view digit = std::string_view(base).substr(3);
    return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" ||
           digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

bool has_invalid_character(std::string_view path) {
    for (const char c : path) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
        // ':' and '?' are left to canonical_path, which must first accept the drive's colon.
        if (c == '<' || c == '>' || c == '"' || c == '|' || c == '*') return true;
    }
    return false;
}

}  // namespace

const char* refusal_text(PathRefusal refusal) {
    switch (refusal) {
        case PathRefusal::NotGranted:
            return "path not granted";
        case PathRefusal::NotAbsolute:
            return "path not absolute";
        case PathRefusal::DevicePath:
            return "device path";
        case PathRefusal::AlternateStream:
            return "alternate data stream";
        case PathRefusal::UncNotPicked:
            return "network path not picked";
        case PathRefusal::DotComponent:
            return "dot component in path";
        case PathRefusal::TrailingDotOrSpace:
            return "path component ends in a dot or space";
        case PathRefusal::ReservedName:
            return "reserved device name";
        case PathRefusal::InvalidCharacter:
            return "invalid character in path";
    }
    return "path not granted";
}

mv_core::Result<CanonicalPath, PathRefusal> canonical_path(std::string_view path) {
    const bool doubled = path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
    // "\\.\x", "\\?\x", "//./x" and the NT form "\??\x".
    if (doubled && path.size() >= 3 && (path[2] == '.' || path[2] == '?') &&
        (path.size() == 3 || is_separator(path[3]))) {
        return PathRefusal::DevicePath;
    }
    if (path.size() >= 4 && is_separator(path[0]) && path[1] == '?' && path[2] == '?' &&
        is_separator(path[3])) {
        return PathRefusal::DevicePath;
    }
    if (has_invalid_character(path)) return PathRefusal::InvalidCharacter;

    CanonicalPath out;
    std::string_view rest;
    if (doubled) {
        out.unc = true;
        out.path = "\\\\";
        rest = path.substr(2);
    } else if (path.size() >= 3 && is_ascii_letter(path[0]) && path[1] == ':' &&
               is_separator(path[2])) {
        out.path = {mv_core::text::to_upper_ascii(path[0]), ':', '\\'};
        rest = path.substr(3);
    } else {
        return PathRefusal::NotAbsolute;
    }
    // The drive's own colon is already cut off, so one found here, as in C:\a.txt:s, names a
    // stream.
    if (rest.find(':') != std::string_view::npos) return PathRefusal::AlternateStream;
    if (rest.find('?') != std::string_view::npos) return PathRefusal::InvalidCharacter;

    std::size_t components = 0;
    bool first = true;
    // Takes one component a round: "c:/a//b.txt" ends up as "C:\a\b.txt".
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !is_separator(rest[end])) ++end;
        const std::string_view component = rest.substr(0, end);
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        if (component.empty()) {
            // A share's server and share names cannot be empty; elsewhere
            // doubled separators collapse, as Windows does.
            if (out.unc && components < 2) return PathRefusal::NotAbsolute;
            continue;
        }
        // Refused rather than resolved: claim_write compares prefixes, and C:\a\..\b would
        // otherwise match a grant for C:\a.
        if (component == "." || component == "..") return PathRefusal::DotComponent;
        if (component.back() == '.' || component.back() == ' ') {
            return PathRefusal::TrailingDotOrSpace;
        }
        if (is_reserved_name(component)) return PathRefusal::ReservedName;
        // The prefix already ends in a separator, so the first component gets none.
        if (!first) out.path += '\\';
        out.path += component;
        first = false;
        ++components;
    }
    if (out.unc) {
        if (components < 2) return PathRefusal::NotAbsolute;
        // Makes a share's root end in a backslash like a drive's, which is how grant_file
        // recognises a root.
        if (components == 2) out.path += '\\';  // the share's root
    }
    return out;
}

mv_core::Status<PathRefusal> PathGrants::grant_file(std::string_view path) {
    auto canonical = canonical_path(path);
    if (!canonical) return canonical.error();
    const std::string key = mv_core::text::to_lower_ascii(canonical->path);
    if (key.back() == '\\') return PathRefusal::NotAbsolute;  // a root is no file
    std::lock_guard lock(mutex_);
    // Duplicates are kept on purpose of counting: a file granted twice can be claimed twice.
    files_.push_back(key);
    return {};
}

mv_core::Status<PathRefusal> PathGrants::grant_folder(std::string_view path) {
    auto canonical = canonical_path(path);
    if (!canonical) return canonical.error();
    std::string key = mv_core::text::to_lower_ascii(canonical->path);
    // The closing backslash keeps a grant for C:\data from covering C:\database.
    if (key.back() != '\\') key += '\\';
    std::lock_guard lock(mutex_);
    if (std::find(folders_.begin(), folders_.end(), key) == folders_.end()) {
        folders_.push_back(std::move(key));
    }
    return {};
}

mv_core::Result<std::string, PathRefusal> PathGrants::claim_write(std::string_view path) {
    auto canonical = canonical_path(path);
    if (!canonical) return canonical.error();
    const std::string key = mv_core::text::to_lower_ascii(canonical->path);
    {
        std::lock_guard lock(mutex_);
        if (const auto file = std::find(files_.begin(), files_.end(), key); file != files_.end()) {
            // Files are looked up before folders, so a claim spends the file's grant even when a
            // granted folder also covers it.
            files_.erase(file);
            return std::move(canonical->path);
        }
        for (const std::string& folder : folders_) {
            // Strictly inside: the folder itself is not a file to write.
            if (key.size() > folder.size() && key.compare(0, folder.size(), folder) == 0) {
                // The path returned keeps the caller's letter case after the drive; only the key
                // was lowered.
                return std::move(canonical->path);
            }
        }
    }
    return canonical->unc ? PathRefusal::UncNotPicked : PathRefusal::NotGranted;
}

}  // namespace mirvane_lib::shell
