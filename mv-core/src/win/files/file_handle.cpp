/*
 * Writes whole buffers through a Win32 file handle and closes it, turning system failures into
 * IoError values.
 */
#include "mv-core/src/files/file_handle.h"

#include <windows.h>

#include <algorithm>

namespace mv_core::files {

namespace {

HANDLE as_handle(FileHandle::Native native) { return reinterpret_cast<HANDLE>(native); }

}  // namespace

Status<IoError> FileHandle::write_all(std::span<const std::uint8_t> bytes) {
    if (!is_open()) return IoError::custom(IoErrorKind::InvalidInput, "file is closed");
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit count, so one call gets at most 1 GiB; 2.5 GiB goes out as 1, 1
        // and 0.5 when each call writes in full.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(as_handle(native_), bytes.data(), chunk, &written, nullptr)) {
            return IoError::last_os_error();
        }
        if (written == 0)
            return IoError::custom(IoErrorKind::WriteZero, "failed to write whole buffer");
        bytes = bytes.subspan(written);
    }
    return {};
}

Status<IoError> FileHandle::close() {
    if (!is_open()) return {};
    // The member becomes kNone before CloseHandle runs, so a failed close is not repeated.
    if (!CloseHandle(as_handle(std::exchange(native_, kNone)))) return IoError::last_os_error();
    return {};
}

}  // namespace mv_core::files
