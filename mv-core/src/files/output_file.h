#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <utility>

#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/files/file_handle.h"

namespace mv_core::files {

// A file open for writing, closed when the object dies. Move-only.
class OutputFile {
public:
    OutputFile() = default;

    // Creates the file at `path` only if no entry of that name exists,
    // sharing read, write and delete with other processes; an existing name
    // fails with the system's file-exists error (IoErrorKind::AlreadyExists).
    static Result<OutputFile, IoError> create_new(const std::filesystem::path& path);

    bool is_open() const noexcept { return handle_.is_open(); }
    Status<IoError> write(std::span<const std::uint8_t> bytes) { return handle_.write_all(bytes); }
    // Closes now, reporting what the system says; the object is closed after.
    Status<IoError> close() { return handle_.close(); }

private:
    explicit OutputFile(FileHandle handle) noexcept : handle_(std::move(handle)) {}
    FileHandle handle_;
};

}  // namespace mv_core::files
