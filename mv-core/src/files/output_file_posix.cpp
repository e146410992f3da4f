#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "mv-core/src/files/output_file.h"

namespace mv_core {

Result<OutputFile, IoError> OutputFile::create_new(std::string_view path) {
    const std::string name(path);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return IoError::last_os_error();
    return OutputFile(fd);
}

Status<IoError> OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (!is_open()) return IoError::custom(IoErrorKind::InvalidInput, "file is closed");
    while (!bytes.empty()) {
        const ssize_t written = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return IoError::last_os_error();
        }
        if (written == 0)
            return IoError::custom(IoErrorKind::WriteZero, "failed to write whole buffer");
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

Status<IoError> OutputFile::close() {
    if (!is_open()) return {};
    const int fd = static_cast<int>(std::exchange(handle_, kClosed));
    if (::close(fd) != 0) return IoError::last_os_error();
    return {};
}

}  // namespace mv_core
