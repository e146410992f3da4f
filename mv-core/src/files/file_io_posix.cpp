#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "mv-core/src/files/file_io.h"

namespace mv_core::file_io {

namespace {

constexpr std::intptr_t kNoFile = -1;

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

Result<AppendFile, IoError> AppendFile::open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return IoError::last_os_error();
    return AppendFile(fd);
}

AppendFile::AppendFile(AppendFile&& other) noexcept : handle_(other.handle_) {
    other.handle_ = kNoFile;
}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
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
    return ::fstat(fd_of(handle_), &info) == 0 && info.st_nlink == 0;
}

Status<IoError> move_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return IoError::last_os_error();
    return {};
}

namespace {

// Closes the descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

Status<IoError> write_all_to(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return IoError::last_os_error();
        }
        if (written == 0) return IoError::custom(IoErrorKind::WriteZero, "failed to write whole buffer");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

Result<std::string, IoError> read_file(const std::filesystem::path& path) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return IoError::last_os_error();
    std::string bytes;
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return IoError::last_os_error();
        }
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

Status<IoError> write_file(const std::filesystem::path& path, std::string_view bytes) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd) return IoError::last_os_error();
    auto written = write_all_to(fd.get(), bytes);
    if (!written) return written;
    if (::close(fd.get()) != 0) return IoError::last_os_error();
    return {};
}

Status<IoError> flush_file(const std::filesystem::path& path) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd) return IoError::last_os_error();
    if (::fsync(fd.get()) != 0) return IoError::last_os_error();
    return {};
}

Status<IoError> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return IoError::last_os_error();
    // The rename lives in the folder; flush that too so that it survives.
    std::filesystem::path folder = to.parent_path();
    if (folder.empty()) folder = ".";
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.get());
    return {};
}

Status<IoError> copy_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    auto bytes = read_file(from);
    if (!bytes) return std::move(bytes).error();
    return write_file(to, *bytes);
}

}  // namespace mv_core::file_io
