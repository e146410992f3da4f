/*
 * Creates an output file under a name that was free at the moment of creation. create_unique_file
 * checks the extension, makes the folder, sanitises the stem and then offers one candidate name
 * after another to create_new. The exclusive creation is itself the test for a free name, so no
 * answer can go stale between looking and opening. Only a taken name leads to the next candidate;
 * another error ends the search and is turned into a save error.
 */
#include "mv-core/src/naming/unique_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>

#include "mv-core/src/base/debug_text.h"
#include "mv-core/src/files/file_system.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/files/windows_path.h"
#include "mv-core/src/naming/naming.h"

namespace mv_core::naming {
namespace {

constexpr std::size_t kMaxExtensionLength = 8;
// How far "Shot_1", "Shot_2"... go before creation gives up.
constexpr int kMaxNumberedNames = 9999;

// `value` with leading zeros up to `width` digits.
std::string padded(unsigned value, int width) {
    char buffer[16];
    // The width is a minimum: 7 at width 3 gives "007", while 1234 keeps its four digits.
    std::snprintf(buffer, sizeof buffer, "%0*u", width, value);
    return buffer;
}

// Only letters and digits, so the extension cannot reach outside the folder
// or into a stream or device name.
bool is_plain_extension(std::string_view extension) {
    if (extension.empty() || extension.size() > kMaxExtensionLength) return false;
    for (char c : extension) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

std::string join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // A folder that already ends in a separator gets no second one, and an empty folder yields the
    // bare name.
    if (!path.empty() && !files::is_separator(path.back())) {
        path += files::path_separator();
    }
    path.append(name);
    return path;
}

}  // namespace

Result<CreatedFile, IoError> create_new(std::string_view folder, std::string_view extension,
                                        std::string_view stem) {
    std::string name(stem);
    name += '.';
    name.append(extension);
    std::string path = join(folder, name);
    // Stem and extension are used as given; create_unique_file has cleaned both before it calls.
    auto file = files::OutputFile::create_new(files::path_from_utf8(path));
    if (!file) return std::move(file).error();
    return CreatedFile{std::move(*file), std::move(path)};
}

Result<CreatedFile> create_unique_file(std::string_view folder, std::string_view stem,
                                       std::string_view extension, ConflictPolicy policy,
                                       std::uint16_t millisecond) {
    // For an extension that is empty or all dots the search returns npos; the minimum turns that
    // into the full length, as remove_prefix must not go past the end. "..png" becomes "png",
    // "..." becomes empty and is refused below.
    extension.remove_prefix(std::min(extension.find_first_not_of('.'), extension.size()));
    if (!is_plain_extension(extension)) {
        return Error::save("invalid file extension " + debug_quoted(extension));
    }
    const auto folder_failure = [&](const IoError& error) {
        return Error::save(std::string(folder) + ": " + error.display());
    };
    if (auto made = files::create_folders(folder); !made) return folder_failure(made.error());

    const std::string safe_stem = sanitize_file_name(stem);
    auto created = create_new(folder, extension, safe_stem);
    if (created) return std::move(*created);
    if (created.error().kind() != IoErrorKind::AlreadyExists) {
        return folder_failure(created.error());
    }

    std::string base = safe_stem;
    if (policy == ConflictPolicy::Timestamp) {
        // The numbers below continue from this longer base: "Shot" at 7 ms is tried as "Shot",
        // "Shot_007", "Shot_007_1", and under another policy as "Shot", "Shot_1".
        base += '_' + padded(millisecond, 3);
        created = create_new(folder, extension, base);
        if (created) return std::move(*created);
        if (created.error().kind() != IoErrorKind::AlreadyExists) {
            return Error::save(created.error().display());
        }
    }
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        created = create_new(folder, extension, base + '_' + std::to_string(n));
        if (created) return std::move(*created);
        if (created.error().kind() != IoErrorKind::AlreadyExists) {
            return Error::save(created.error().display());
        }
    }
    return Error::save("too many files with the same name");
}

}  // namespace mv_core::naming
