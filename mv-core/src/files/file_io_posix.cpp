/*
 * Opens, reads, writes, flushes, renames and copies files through POSIX calls, answering errors as
 * IoError values. write_file truncates its target and fills it directly, whereas flush_file
 * followed by replace_file lets a caller put finished contents under an existing name. copy_file
 * chains read_file and write_file, so the whole content passes through memory.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "mv-core/src/files/file_io.h"

namespace mv_core::files {

namespace {

int fd_of(const FileHandle& handle) { return static_cast<int>(handle.get()); }

}  // namespace

Result<AppendFile, IoError> AppendFile::open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return IoError::last_os_error();
    return AppendFile(FileHandle(fd));
}

// An open descriptor outlives its name: once the last link is removed or renamed over, fstat still
// works and reports a link count of 0. A failing fstat answers false.
bool AppendFile::is_deleted() const {
    struct stat info {};
    return ::fstat(fd_of(handle_), &info) == 0 && info.st_nlink == 0;
}

Status<IoError> move_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return IoError::last_os_error();
    return {};
}

Result<std::string, IoError> read_file(const std::filesystem::path& path) {
    FileHandle fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.is_open()) return IoError::last_os_error();
    std::string bytes;
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd_of(fd), buffer, sizeof buffer);
        if (got < 0) {
            // A signal can interrupt read before any byte arrives; nothing is lost, so the same
            // read is repeated.
            if (errno == EINTR) continue;
            return IoError::last_os_error();
        }
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

Status<IoError> write_file(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return IoError::last_os_error();
    FileHandle file(fd);
    auto written = file.write_all(bytes);
    if (!written) return written;
    return file.close();
}

Status<IoError> flush_file(const std::filesystem::path& path) {
    FileHandle fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd.is_open()) return IoError::last_os_error();
    if (::fsync(fd_of(fd)) != 0) return IoError::last_os_error();
    return {};
}

Status<IoError> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return IoError::last_os_error();
    // The rename lives in the folder; flush that too so that it survives.
    std::filesystem::path folder = to.parent_path();
    // A bare name such as "out.bin" has no parent path; its folder is the current one.
    if (folder.empty()) folder = ".";
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename has already taken effect here, so a failed folder flush is not reported as a
    // failed replacement.
    if (dir.is_open()) ::fsync(fd_of(dir));
    return {};
}

Status<IoError> copy_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Reading to the end before the target is truncated means an unreadable source leaves the
    // target as it was.
    auto bytes = read_file(from);
    if (!bytes) return std::move(bytes).error();
    return write_file(to, *bytes);
}

}  // namespace mv_core::files
