/*
 * Looks up entries with stat and builds missing folder chains. create_folders tries the full path
 * first and climbs to parent_of only when mkdir reports ENOENT, then makes the deeper folders as
 * the recursion returns.
 */
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "mv-core/src/files/file_system.h"

namespace mv_core::files {
namespace {

bool is_folder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The path without its last component, or empty for a single component.
std::string parent_of(const std::string& path) {
    // "/a//b/" loses its trailing slash, then b, then the doubled slash, which leaves "/a"; "/a"
    // itself gives "/".
    std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return {};
    end = path.find_last_of('/', end);
    if (end == std::string::npos) return {};
    end = path.find_last_not_of('/', end);
    return end == std::string::npos ? std::string("/") : path.substr(0, end + 1);
}

}  // namespace

char path_separator() { return '/'; }

Status<IoError> create_folders(std::string_view path) {
    const std::string name(path);
    if (name.empty() || is_folder(name)) return {};
    if (::mkdir(name.c_str(), 0777) == 0) return {};
    int error = errno;
    if (error == ENOENT) {
        const std::string parent = parent_of(name);
        if (parent.empty() || parent == name) return IoError::from_os(error);
        if (auto made = create_folders(parent); !made) return made;
        if (::mkdir(name.c_str(), 0777) == 0) return {};
        error = errno;
    }
    // EEXIST also comes when a plain file holds the name, so only a folder there, perhaps just
    // made by another process, counts as success.
    if (error == EEXIST && is_folder(name)) return {};
    return IoError::from_os(error);
}

bool entry_exists(std::string_view path) {
    struct stat info {};
    return ::stat(std::string(path).c_str(), &info) == 0;
}

}  // namespace mv_core::files
