#include "app/src/exports/export_access.h"

#include "mv-core/src/files/windows_path.h"
#include "mv-core/src/text/ascii.h"

namespace mirvane_lib::exports {

namespace {

// Any name would do; a file grant of exactly this path is used up by the test.
constexpr std::string_view kProbeName = "Mirvane.png";

// Outside the library folder. A library folder that has no canonical form
// (a relative one) cannot be reached by a canonical path at all.
bool outside_library(std::string_view path, std::string_view library_dir) {
    auto library = shell::canonical_path(library_dir);
    return !library || !is_within(path, library->path);
}

}  // namespace

bool is_within(std::string_view path, std::string_view folder) {
    while (!folder.empty() && mv_core::files::is_separator(folder.back())) {
        folder.remove_suffix(1);
    }
    if (folder.empty() || path.size() < folder.size()) return false;
    if (!mv_core::text::equals_ignoring_case(path.substr(0, folder.size()), folder)) return false;
    return path.size() == folder.size() || mv_core::files::is_separator(path[folder.size()]);
}

std::optional<std::string> claim_export_file(shell::PathGrants& grants,
                                             std::string_view library_dir, std::string_view path) {
    auto claimed = grants.claim_write(path);
    if (!claimed || !outside_library(*claimed, library_dir)) return std::nullopt;
    return std::move(claimed).value();
}

std::optional<std::string> claim_export_folder(shell::PathGrants& grants,
                                               std::string_view library_dir, std::string_view dir) {
    auto folder = shell::canonical_path(dir);
    if (!folder) return std::nullopt;
    std::string probe = folder->path;
    if (probe.back() != '\\') probe += '\\';
    probe.append(kProbeName);
    // A folder grant covers everything strictly inside it, so a name inside
    // `dir` is granted exactly when `dir` is the picked folder or lies in it.
    if (!grants.claim_write(probe)) return std::nullopt;
    if (!outside_library(folder->path, library_dir)) return std::nullopt;
    return std::move(folder->path);
}

}  // namespace mirvane_lib::exports
