/*
 * Creates a file at a path where none exists yet and wraps the open handle in an OutputFile, or
 * returns the system's error.
 */
#include "mv-core/src/files/output_file.h"

#include <windows.h>

namespace mv_core::files {

Result<OutputFile, IoError> OutputFile::create_new(const std::filesystem::path& path) {
    // With CREATE_NEW the check and the creation are one step, so an existing file fails the call
    // and keeps its contents.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return IoError::last_os_error();
    return OutputFile(FileHandle(reinterpret_cast<FileHandle::Native>(file)));
}

}  // namespace mv_core::files
