/*
 * Holds an I/O failure in one of two shapes, told apart by a flag: an OS code with its looked-up
 * kind and message, or a chosen kind with a given text. The lookups go through the platform
 * functions once, at construction, so rendering later depends on stored values alone.
 */
#include "mv-core/src/base/io_error.h"

#include "mv-core/src/base/debug_text.h"

namespace mv_core {

const char* io_error_kind_name(IoErrorKind kind) {
    switch (kind) {
        case IoErrorKind::NotFound:
            return "NotFound";
        case IoErrorKind::PermissionDenied:
            return "PermissionDenied";
        case IoErrorKind::AlreadyExists:
            return "AlreadyExists";
        case IoErrorKind::WouldBlock:
            return "WouldBlock";
        case IoErrorKind::InvalidInput:
            return "InvalidInput";
        case IoErrorKind::InvalidData:
            return "InvalidData";
        case IoErrorKind::TimedOut:
            return "TimedOut";
        case IoErrorKind::WriteZero:
            return "WriteZero";
        case IoErrorKind::Interrupted:
            return "Interrupted";
        case IoErrorKind::Unsupported:
            return "Unsupported";
        case IoErrorKind::UnexpectedEof:
            return "UnexpectedEof";
        case IoErrorKind::OutOfMemory:
            return "OutOfMemory";
        case IoErrorKind::StorageFull:
            return "StorageFull";
        case IoErrorKind::ResourceBusy:
            return "ResourceBusy";
        case IoErrorKind::Other:
            return "Other";
        case IoErrorKind::Uncategorized:
            return "Uncategorized";
    }
    return "Other";
}

IoError IoError::from_os(int code) {
    IoError e;
    e.os_ = true;
    e.code_ = code;
    e.kind_ = os_error_kind(code);
    e.message_ = os_error_message(code);
    return e;
}

// The code is read before anything else here, since other library calls may overwrite it. Callers
// need the same care: call this right after the failed operation.
IoError IoError::last_os_error() { return from_os(last_os_error_code()); }

// The flag stays false and the code 0, so neither rendering shows a code.
IoError IoError::custom(IoErrorKind kind, std::string message) {
    IoError e;
    e.kind_ = kind;
    e.message_ = std::move(message);
    return e;
}

std::string IoError::display() const {
    // The flag decides, not the code: from_os(0) still ends in "(os error 0)".
    if (!os_) return message_;
    return message_ + " (os error " + std::to_string(code_) + ")";
}

std::string IoError::debug() const {
    // Quoting the message keeps the form on one line: a text of bad, newline, data prints as
    // error: "bad\ndata".
    if (!os_) {
        return std::string("Custom { kind: ") + io_error_kind_name(kind_) +
               ", error: " + debug_quoted(message_) + " }";
    }
    return "Os { code: " + std::to_string(code_) + ", kind: " + io_error_kind_name(kind_) +
           ", message: " + debug_quoted(message_) + " }";
}

}  // namespace mv_core
