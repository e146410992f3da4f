/*
 * Writes a file by way of a temporary one next to it. The steps run in a fixed order: create,
 * write, close, flush, rename. A failure in any step after the creation goes through one helper
 * that tries to remove the temporary file and passes the error on.
 */
#include "app/src/exports/replace_file.h"

#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "mv-core/src/files/file_io.h"
#include "mv-core/src/files/output_file.h"

namespace mirvane_lib::exports {

namespace {

// Enough names for the temporary files of exports running side by side.
constexpr int kTemporaryNames = 100;

// The path is kept beside the open file because the flush, the rename and the removal all work by
// name.
struct TemporaryFile {
    std::filesystem::path path;
    mv_core::OutputFile file;
};

mv_core::Result<TemporaryFile, mv_core::IoError> create_temporary(
    const std::filesystem::path& target) {
    std::optional<mv_core::IoError> last;
    // If "a.pdf.partial0" exists, the next try is "a.pdf.partial1". Keeping the target's folder
    // lets the final step be a plain rename.
    for (int n = 0; n < kTemporaryNames; ++n) {
        std::filesystem::path path = target;
        path += std::filesystem::path(".partial" + std::to_string(n));
        auto file = mv_core::OutputFile::create_new(path);
        if (file) return TemporaryFile{std::move(path), std::move(*file)};
        // Only a taken name is worth another number; any other error ends the search at once.
        if (file.error().kind() != mv_core::IoErrorKind::AlreadyExists) {
            return std::move(file).error();
        }
        last = std::move(file).error();
    }
    // Set by now, as each round that did not return stored its error.
    return std::move(*last);
}

}  // namespace

mv_core::Status<mv_core::IoError> write_replacing(const std::filesystem::path& target,
                                                  std::span<const std::uint8_t> bytes) {
    auto temporary = create_temporary(target);
    if (!temporary) return std::move(temporary).error();
    // A failed removal is ignored so that the caller sees the error that stopped the write.
    const auto discard = [&](mv_core::IoError error) -> mv_core::Status<mv_core::IoError> {
        std::error_code ignored;
        std::filesystem::remove(temporary->path, ignored);
        return error;
    };
    // The file is closed before the removal, since Windows can refuse to delete an open file. The
    // result of that close is dropped in favour of the write error.
    if (auto written = temporary->file.write(bytes); !written) {
        (void)temporary->file.close();
        return discard(std::move(written).error());
    }
    if (auto closed = temporary->file.close(); !closed) return discard(std::move(closed).error());
    // Flushing before the rename keeps the target's name from pointing at data that is not on the
    // disk yet.
    if (auto flushed = mv_core::file_io::flush_file(temporary->path); !flushed) {
        return discard(std::move(flushed).error());
    }
    if (auto moved = mv_core::file_io::replace_file(temporary->path, target); !moved) {
        return discard(std::move(moved).error());
    }
    return {};
}

}  // namespace mirvane_lib::exports
