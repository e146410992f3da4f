#include "mv-core/src/files/output_file.h"

#include <windows.h>

#include <algorithm>

#include "mv-core/src/win/utf16.h"

namespace mv_core {
namespace {

HANDLE as_handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

Result<OutputFile, IoError> OutputFile::create_new(std::string_view path) {
    const std::wstring wide = win::to_utf16(path);
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return IoError::last_os_error();
    return OutputFile(reinterpret_cast<std::intptr_t>(file));
}

Status<IoError> OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (!is_open()) return IoError::custom(IoErrorKind::InvalidInput, "file is closed");
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(as_handle(handle_), bytes.data(), chunk, &written, nullptr)) {
            return IoError::last_os_error();
        }
        if (written == 0)
            return IoError::custom(IoErrorKind::WriteZero, "failed to write whole buffer");
        bytes = bytes.subspan(written);
    }
    return {};
}

Status<IoError> OutputFile::close() {
    if (!is_open()) return {};
    HANDLE file = as_handle(std::exchange(handle_, kClosed));
    if (!CloseHandle(file)) return IoError::last_os_error();
    return {};
}

}  // namespace mv_core
