/*
 * Turns Windows error codes into texts and into the portable IoErrorKind. A caller can read the
 * code with last_os_error_code and hand it to the other two functions, which take the code as
 * their argument and do not read the last error themselves.
 */
#include <windows.h>

#include "mv-core/src/base/io_error.h"
#include "mv-core/src/win/utf16.h"

namespace mv_core {

// The system's own message, without the trailing line break it carries.
std::string os_error_message(int code) {
    wchar_t* buffer = nullptr;
    // Inserts are ignored because no arguments are passed; a message with a placeholder such as %1
    // keeps it as text.
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and writes its address
    // into buffer, so the address of the pointer is passed under a cast.
    const DWORD length = FormatMessageW(flags, nullptr, static_cast<DWORD>(code), 0,
                                        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) {
        return "Unknown error (os error " + std::to_string(code) + ")";
    }
    // Copied first, as the system's buffer is released on the next line.
    std::wstring text(buffer, length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    return win::to_utf8(text);
}

// Must be called straight after the failing call, since later Windows calls may overwrite the
// thread's last error.
int last_os_error_code() { return static_cast<int>(GetLastError()); }

IoErrorKind os_error_kind(int code) {
    switch (static_cast<DWORD>(code)) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return IoErrorKind::NotFound;
        case ERROR_ACCESS_DENIED:
            return IoErrorKind::PermissionDenied;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return IoErrorKind::AlreadyExists;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_BUSY:
            return IoErrorKind::ResourceBusy;
        case ERROR_INVALID_PARAMETER:
        case ERROR_INVALID_NAME:
            return IoErrorKind::InvalidInput;
        case ERROR_TIMEOUT:
        case WAIT_TIMEOUT:
            return IoErrorKind::TimedOut;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return IoErrorKind::OutOfMemory;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return IoErrorKind::StorageFull;
        case ERROR_CALL_NOT_IMPLEMENTED:
        case ERROR_NOT_SUPPORTED:
            return IoErrorKind::Unsupported;
        case ERROR_HANDLE_EOF:
            return IoErrorKind::UnexpectedEof;
        default:
            return IoErrorKind::Uncategorized;
    }
}

}  // namespace mv_core
