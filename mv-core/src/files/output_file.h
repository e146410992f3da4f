#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/result.h"

namespace mv_core {

// A file open for writing, closed when the object dies. Move-only.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the file at `path` (UTF-8) only if no entry of that name
    // exists, sharing read, write and delete with other processes; an
    // existing name fails with the system's file-exists error
    // (IoErrorKind::AlreadyExists).
    static Result<OutputFile, IoError> create_new(std::string_view path);

    bool is_open() const noexcept { return handle_ != kClosed; }
    Status<IoError> write(std::span<const std::uint8_t> bytes);
    // Closes now, reporting what the system says; the object is closed after.
    Status<IoError> close();

private:
    // A Win32 file handle or a POSIX descriptor; both use -1 for none.
    static constexpr std::intptr_t kClosed = -1;
    explicit OutputFile(std::intptr_t handle) noexcept : handle_(handle) {}
    std::intptr_t handle_ = kClosed;
};

}  // namespace mv_core
