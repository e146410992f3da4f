/*
 * Holds the file steps that exports share. export_target turns the requested path into the one to
 * write, and its answer is what write_export takes once the bytes are ready, so the long work lies
 * between the two calls. read_stored_file loads an image for that work.
 */
#include "app/src/exports/export_files.h"

#include <utility>

#include "mv-core/src/files/file_io.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/files/write_replacing.h"
#include "mv-core/src/naming/naming.h"

namespace mirvane_lib::exports {

mv_core::Result<WrittenFile, std::string> export_target(const ExportSystem& system,
                                                        std::string_view path,
                                                        std::string_view extension) {
    const std::optional<std::string> claimed = system.claim_file(path);
    if (!claimed) return std::string("error.save");
    std::optional<std::string> final_path = mv_core::naming::ensure_extension(*claimed, extension);
    if (!final_path) return std::string("error.save");
    return WrittenFile{std::move(*final_path)};
}

std::optional<std::vector<std::uint8_t>> read_stored_file(const std::filesystem::path& file) {
    auto bytes = mv_core::files::read_file(file);
    // The cause of the failure is dropped here; callers choose the error key.
    if (!bytes) return std::nullopt;
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

mv_core::Result<WrittenFile, std::string> write_export(WrittenFile target,
                                                       std::span<const std::uint8_t> bytes) {
    if (!mv_core::files::write_replacing(mv_core::files::path_from_utf8(target.path), bytes)) {
        return std::string("error.save");
    }
    // The target comes back unchanged, so the answer names the path just written.
    return target;
}

}  // namespace mirvane_lib::exports
