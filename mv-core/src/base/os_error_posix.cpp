/*
 * Supplies the errno side of the OS error lookups: the calling thread's last code, its message,
 * and a mapping from codes to broad kinds.
 */
#include <cerrno>
#include <cstring>

#include "mv-core/src/base/io_error.h"

namespace mv_core {

std::string os_error_message(int code) { return std::strerror(code); }

int last_os_error_code() { return errno; }

IoErrorKind os_error_kind(int code) {
    switch (code) {
        case ENOENT:
            return IoErrorKind::NotFound;
        // Both codes give one kind; only the stored code tells them apart.
        case EACCES:
        case EPERM:
            return IoErrorKind::PermissionDenied;
        case EEXIST:
            return IoErrorKind::AlreadyExists;
        // EWOULDBLOCK has this same value on Linux, where a separate label would not compile.
        case EAGAIN:
            return IoErrorKind::WouldBlock;
        case EINVAL:
            return IoErrorKind::InvalidInput;
        case ETIMEDOUT:
            return IoErrorKind::TimedOut;
        case EINTR:
            return IoErrorKind::Interrupted;
        case ENOMEM:
            return IoErrorKind::OutOfMemory;
        case ENOSPC:
            return IoErrorKind::StorageFull;
        case EBUSY:
            return IoErrorKind::ResourceBusy;
        case ENOSYS:
            return IoErrorKind::Unsupported;
        default:
            // Unlisted codes do not become Other, the kind an IoError starts with.
            return IoErrorKind::Uncategorized;
    }
}

}  // namespace mv_core
