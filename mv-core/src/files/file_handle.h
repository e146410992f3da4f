#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/result.h"

namespace mv_core::files {

// An open file of the system, closed when the object dies. Move-only. It
// holds a Win32 file handle or a POSIX descriptor; both use -1 for none
// (INVALID_HANDLE_VALUE is -1 too), so one integer serves both.
class FileHandle {
public:
    using Native = std::intptr_t;
    static constexpr Native kNone = -1;

    FileHandle() = default;
    explicit FileHandle(Native native) noexcept : native_(native) {}
    FileHandle(FileHandle&& other) noexcept : native_(std::exchange(other.native_, kNone)) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            (void)close();
            native_ = std::exchange(other.native_, kNone);
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { (void)close(); }

    bool is_open() const noexcept { return native_ != kNone; }
    Native get() const noexcept { return native_; }

    // Writes all of `bytes`, repeating interrupted and partial writes; a
    // write that takes nothing fails as WriteZero.
    Status<IoError> write_all(std::span<const std::uint8_t> bytes);
    Status<IoError> write_all(std::string_view bytes) {
        return write_all(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
    // Closes now, reporting what the system says; closed afterwards either way.
    Status<IoError> close();

private:
    Native native_ = kNone;
};

}  // namespace mv_core::files
