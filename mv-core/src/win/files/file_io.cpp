#include <windows.h>

#include "mv-core/src/files/file_io.h"
#include "mv-core/src/win/handle.h"

namespace mv_core::file_io {

namespace {

const std::intptr_t kNoFile = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);

HANDLE handle_of(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

Result<AppendFile, IoError> AppendFile::open(const std::filesystem::path& path) {
    // FILE_APPEND_DATA alone makes every write land at the end, as
    // O_APPEND does, also when another process appends too.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, kShareAll, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return IoError::last_os_error();
    return AppendFile(reinterpret_cast<std::intptr_t>(file));
}

AppendFile::AppendFile(AppendFile&& other) noexcept : handle_(other.handle_) {
    other.handle_ = kNoFile;
}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = other.handle_;
        other.handle_ = kNoFile;
    }
    return *this;
}

AppendFile::~AppendFile() { close(); }

void AppendFile::close() noexcept {
    if (handle_ != kNoFile) CloseHandle(handle_of(handle_));
    handle_ = kNoFile;
}

Status<IoError> AppendFile::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(handle_of(handle_), bytes.data(), chunk, &written, nullptr)) {
            return IoError::last_os_error();
        }
        if (written == 0) return IoError::custom(IoErrorKind::WriteZero, "failed to write whole buffer");
        bytes.remove_prefix(written);
    }
    return {};
}

bool AppendFile::is_deleted() const {
    FILE_STANDARD_INFO info{};
    if (!GetFileInformationByHandleEx(handle_of(handle_), FileStandardInfo, &info, sizeof(info))) {
        return false;
    }
    return info.DeletePending || info.NumberOfLinks == 0;
}

Status<IoError> move_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return IoError::last_os_error();
    }
    return {};
}

namespace {

using win::UniqueFile;

Status<IoError> write_all_to(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return IoError::last_os_error();
        if (written == 0) return IoError::custom(IoErrorKind::WriteZero, "failed to write whole buffer");
        bytes.remove_prefix(written);
    }
    return {};
}

}  // namespace

Result<std::string, IoError> read_file(const std::filesystem::path& path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return IoError::last_os_error();
    std::string bytes;
    char buffer[65536];
    while (true) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return IoError::last_os_error();
        if (got == 0) return bytes;
        bytes.append(buffer, got);
    }
}

Status<IoError> write_file(const std::filesystem::path& path, std::string_view bytes) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return IoError::last_os_error();
    auto written = write_all_to(file.get(), bytes);
    if (!written) return written;
    if (!CloseHandle(file.release())) return IoError::last_os_error();
    return {};
}

Status<IoError> flush_file(const std::filesystem::path& path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return IoError::last_os_error();
    if (!FlushFileBuffers(file.get())) return IoError::last_os_error();
    return {};
}

Status<IoError> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return IoError::last_os_error();
    }
    return {};
}

Status<IoError> copy_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return IoError::last_os_error();
    return {};
}

}  // namespace mv_core::file_io
