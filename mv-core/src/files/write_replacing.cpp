/*
 * Replaces a file through a new one beside it. write_replacing claims an unused partial name with
 * an exclusive create, then runs write, close, flush and replace in that order, and the first
 * failure skips the rest. The steps come in as functions, and write, flush and replace must each
 * be set, since calling an empty std::function throws.
 */
#include "mv-core/src/files/write_replacing.h"

#include <string>
#include <system_error>

#include "mv-core/src/files/file_io.h"

namespace mv_core::files {
namespace {

// Enough tries for leftovers of earlier crashes; each name is checked by an
// exclusive create, so two writers never share one.
constexpr int kPartialNames = 100;

}  // namespace

ReplaceSteps system_replace_steps() {
    return {
        [](mv_core::files::OutputFile& file, std::span<const std::uint8_t> bytes) {
            return file.write(bytes);
        },
        [](const std::filesystem::path& path) { return mv_core::files::flush_file(path); },
        [](const std::filesystem::path& from, const std::filesystem::path& to) {
            return mv_core::files::replace_file(from, to);
        },
    };
}

mv_core::Status<mv_core::IoError> write_replacing(const std::filesystem::path& target,
                                                  std::span<const std::uint8_t> bytes,
                                                  const ReplaceSteps& steps) {
    std::filesystem::path partial;
    mv_core::Result<mv_core::files::OutputFile, mv_core::IoError> file =
        mv_core::IoError::custom(mv_core::IoErrorKind::AlreadyExists, "no free partial name");
    for (int n = 1; n <= kPartialNames; ++n) {
        // Starting again from the target keeps suffixes from piling up: "a.json" gives
        // "a.json.partial-1", then "a.json.partial-2".
        partial = target;
        partial += ".partial-" + std::to_string(n);
        file = mv_core::files::OutputFile::create_new(partial);
        // Only a taken name is worth another try; an error such as a missing folder would repeat
        // for each number.
        if (file || file.error().kind() != mv_core::IoErrorKind::AlreadyExists) break;
    }
    if (!file) return std::move(file).error();

    auto done = steps.write(*file, bytes);
    if (done) done = file->close();
    // The flush comes before the rename, so that the target's name does not come to point at
    // contents that have not reached the disk.
    if (done) done = steps.flush(partial);
    if (done) done = steps.replace(partial, target);
    if (!done) {
        (void)file->close();
        std::error_code ignored;
        // The error_code overload does not throw, so a failed removal cannot hide the error that
        // stopped the replacement.
        std::filesystem::remove(partial, ignored);
        return std::move(done).error();
    }
    return {};
}

}  // namespace mv_core::files
