#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/files/file_handle.h"

namespace mv_core::files {

// A file opened for appending that other processes may read, write,
// rename and delete while it stays open. Move-only.
class AppendFile {
public:
    // Opens `path`, creating it when missing.
    static Result<AppendFile, IoError> open(const std::filesystem::path& path);

    // Writes all of `bytes`, repeating interrupted and partial writes; a
    // write that takes nothing fails as WriteZero.
    Status<IoError> write_all(std::string_view bytes) { return handle_.write_all(bytes); }

    // True once the file has been deleted under its name, so that what
    // is written would be lost with it.
    bool is_deleted() const;

private:
    explicit AppendFile(FileHandle handle) : handle_(std::move(handle)) {}
    FileHandle handle_;
};

// Moves `from` to `to`, replacing a file of that name.
Status<IoError> move_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

// The whole file. Others may keep reading, writing or deleting it meanwhile;
// a file that someone holds without sharing fails to open.
Result<std::string, IoError> read_file(const std::filesystem::path& path);

// Creates the file or truncates it, writes all of `bytes` and closes it.
Status<IoError> write_file(const std::filesystem::path& path, std::string_view bytes);

// Makes the file's written data durable: on the disk, not only in the
// system's cache.
Status<IoError> flush_file(const std::filesystem::path& path);

// Renames `from` over `to` in one step, replacing it, and returns once the
// rename itself is on the disk.
Status<IoError> replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies the file, replacing `to` if it exists.
Status<IoError> copy_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace mv_core::files
