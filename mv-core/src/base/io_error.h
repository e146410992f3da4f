#pragma once

#include <string>

namespace mv_core {

// The broad cause of an I/O failure, named as the log's Debug forms name it.
enum class IoErrorKind {
    NotFound,
    PermissionDenied,
    AlreadyExists,
    WouldBlock,
    InvalidInput,
    InvalidData,
    TimedOut,
    WriteZero,
    Interrupted,
    Unsupported,
    UnexpectedEof,
    OutOfMemory,
    StorageFull,
    ResourceBusy,
    Other,
    Uncategorized,
};

const char* io_error_kind_name(IoErrorKind kind);

// A failed operating-system or file operation: either an OS error code with
// the system's message, or a kind with a text of our own.
class IoError {
public:
    // Wraps an OS error code (Win32 GetLastError on Windows, errno elsewhere).
    static IoError from_os(int code);
    // The last OS error of the calling thread.
    static IoError last_os_error();
    static IoError custom(IoErrorKind kind, std::string message);

    bool is_os() const noexcept { return os_; }
    int os_code() const noexcept { return code_; }
    IoErrorKind kind() const noexcept { return kind_; }

    // "Access is denied. (os error 5)" for OS errors, else the text.
    std::string display() const;
    // Os { code: 5, kind: PermissionDenied, message: "Access is denied." }
    std::string debug() const;

    friend bool operator==(const IoError&, const IoError&) = default;

private:
    IoError() = default;
    bool os_ = false;
    int code_ = 0;
    IoErrorKind kind_ = IoErrorKind::Other;
    std::string message_;
};

// Platform parts, one file per platform.
std::string os_error_message(int code);
IoErrorKind os_error_kind(int code);
int last_os_error_code();

}  // namespace mv_core
