/*
 * Reads, writes, flushes, moves and copies files by path through Win32, and keeps a log-style
 * handle that only appends. read_file and flush_file share open_existing and check the result
 * themselves, while write_file and AppendFile::open test the raw handle before wrapping it.
 * Failures come back as IoError, except in is_deleted, which has only a yes or no to give.
 */
#include "mv-core/src/files/file_io.h"

#include <windows.h>

namespace mv_core::files {

namespace {

HANDLE handle_of(FileHandle::Native native) { return reinterpret_cast<HANDLE>(native); }

// The delete share lets another process rename or delete the file while it is open here, the case
// is_deleted() looks for.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

Result<AppendFile, IoError> AppendFile::open(const std::filesystem::path& path) {
    // FILE_APPEND_DATA alone makes every write land at the end, as
    // O_APPEND does, also when another process appends too.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, kShareAll, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return IoError::last_os_error();
    return AppendFile(FileHandle(reinterpret_cast<FileHandle::Native>(file)));
}

bool AppendFile::is_deleted() const {
    FILE_STANDARD_INFO info{};
    if (!GetFileInformationByHandleEx(handle_of(handle_.get()), FileStandardInfo, &info,
                                      sizeof(info))) {
        // A failed query counts as not deleted, so false does not prove that the file is still
        // there.
        return false;
    }
    return info.DeletePending || info.NumberOfLinks == 0;
}

Status<IoError> move_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Without MOVEFILE_COPY_ALLOWED, moving a file to another volume fails instead of becoming a
    // copy and a delete.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return IoError::last_os_error();
    }
    return {};
}

namespace {

// Never creates the file. Callers must test is_open() first and read the last error before another
// system call changes it.
FileHandle open_existing(const std::filesystem::path& path, DWORD access) {
    HANDLE file = CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    return FileHandle(reinterpret_cast<FileHandle::Native>(file));
}

}  // namespace

Result<std::string, IoError> read_file(const std::filesystem::path& path) {
    const FileHandle file = open_existing(path, GENERIC_READ);
    if (!file.is_open()) return IoError::last_os_error();
    std::string bytes;
    char buffer[65536];
    while (true) {
        DWORD got = 0;
        if (!ReadFile(handle_of(file.get()), buffer, sizeof buffer, &got, nullptr))
            return IoError::last_os_error();
        // A successful read of zero bytes means end of file; shorter reads than the buffer are
        // simply appended.
        if (got == 0) return bytes;
        bytes.append(buffer, got);
    }
}

Status<IoError> write_file(const std::filesystem::path& path, std::string_view bytes) {
    // CREATE_ALWAYS empties an existing file at once, so its old content is gone even if a later
    // write fails.
    HANDLE created = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) return IoError::last_os_error();
    FileHandle file(reinterpret_cast<FileHandle::Native>(created));
    auto written = file.write_all(bytes);
    if (!written) return written;
    // Closed explicitly so that an error from closing reaches the caller.
    return file.close();
}

Status<IoError> flush_file(const std::filesystem::path& path) {
    // FlushFileBuffers needs a handle with write access, though nothing is written here.
    const FileHandle file = open_existing(path, GENERIC_WRITE);
    if (!file.is_open()) return IoError::last_os_error();
    if (!FlushFileBuffers(handle_of(file.get()))) return IoError::last_os_error();
    return {};
}

Status<IoError> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Write-through makes the call wait until the move has reached the disk.
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return IoError::last_os_error();
    }
    return {};
}

Status<IoError> copy_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return IoError::last_os_error();
    return {};
}

}  // namespace mv_core::files
