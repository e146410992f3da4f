/*
 * Creates folders along with their missing parents and tests whether paths exist, converting each
 * path to UTF-16 for Win32.
 */
#include "mv-core/src/files/file_system.h"

#include <windows.h>

#include <string>

#include "mv-core/src/files/windows_path.h"
#include "mv-core/src/win/utf16.h"

namespace mv_core::files {
namespace {

bool is_folder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

char path_separator() { return '\\'; }

Status<IoError> create_folders(std::string_view path) {
    const std::wstring wide = win::to_utf16(path);
    if (is_folder(wide)) return {};
    if (CreateDirectoryW(wide.c_str(), nullptr)) return {};
    DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND) {
        // A parent is missing: make it, then try again.
        const auto parent = parent_folder(path);
        if (!parent) return IoError::from_os(static_cast<int>(error));
        // Recursion climbs until a parent exists or can be made: with only C:\a present, C:\a\b\c
        // makes b, then retries c.
        if (auto made = create_folders(*parent); !made) return made;
        if (CreateDirectoryW(wide.c_str(), nullptr)) return {};
        error = GetLastError();
    }
    // Another process may have made it a moment ago.
    if (error == ERROR_ALREADY_EXISTS && is_folder(wide)) return {};
    return IoError::from_os(static_cast<int>(error));
}

// True for files and folders alike; false also when the attributes cannot be read.
bool entry_exists(std::string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW(win::to_utf16(path).c_str(), GetFileExInfoStandard, &data) != 0;
}

}  // namespace mv_core::files
