/*
 * Keeps a file open for appending through a descriptor that exactly one AppendFile owns, and
 * replaces files by renaming.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "mv-core/src/file_io.h"

namespace mv_core::file_io {

namespace {

constexpr std::intptr_t kNoFile = -1;

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

Result<AppendFile, IoError> AppendFile::open(const std::filesystem::path& path) {
    // O_APPEND puts each write at the current end, even when others append too; O_CLOEXEC keeps
    // the descriptor from programs started later.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return IoError::last_os_error();
    return AppendFile(fd);
}

AppendFile::AppendFile(AppendFile&& other) noexcept : handle_(other.handle_) {
    // Emptied so that only the new owner closes the descriptor.
    other.handle_ = kNoFile;
}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
    // Without this test a self-move would close its own file.
    if (this != &other) {
        close();
        handle_ = other.handle_;
        other.handle_ = kNoFile;
    }
    return *this;
}

AppendFile::~AppendFile() { close(); }

void AppendFile::close() noexcept {
    if (handle_ != kNoFile) ::close(fd_of(handle_));
    handle_ = kNoFile;
}

Status<IoError> AppendFile::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_of(handle_), bytes.data(), bytes.size());
        if (written < 0) {
            // Interrupted before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return IoError::last_os_error();
        }
        if (written == 0) return IoError::custom(IoErrorKind::WriteZero, "failed to write whole buffer");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

bool AppendFile::is_deleted() const {
    struct stat info {};
    // A renamed file still has a link and counts as present; a failing fstat also answers false.
    return ::fstat(fd_of(handle_), &info) == 0 && info.st_nlink == 0;
}

Status<IoError> move_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return IoError::last_os_error();
    return {};
}

}  // namespace mv_core::file_io
