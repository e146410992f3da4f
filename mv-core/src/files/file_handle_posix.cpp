/*
 * Writes and closes through a POSIX descriptor, with native_ deciding whether there is one to use.
 */
#include <unistd.h>

#include <cerrno>

#include "mv-core/src/files/file_handle.h"

namespace mv_core::files {

Status<IoError> FileHandle::write_all(std::span<const std::uint8_t> bytes) {
    if (!is_open()) return IoError::custom(IoErrorKind::InvalidInput, "file is closed");
    while (!bytes.empty()) {
        const ssize_t written = ::write(static_cast<int>(native_), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return IoError::last_os_error();
        }
        if (written == 0)
            return IoError::custom(IoErrorKind::WriteZero, "failed to write whole buffer");
        // If 4 of 10 bytes were taken, the next round writes the remaining 6.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

Status<IoError> FileHandle::close() {
    if (!is_open()) return {};
    // Cleared before the call, so a failed close is not repeated on a number the system may have
    // reused.
    const int fd = static_cast<int>(std::exchange(native_, kNone));
    if (::close(fd) != 0) return IoError::last_os_error();
    return {};
}

}  // namespace mv_core::files
