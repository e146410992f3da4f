/*
 * Writes a capture's PNG to a newly created file and records where it went. The name is rendered
 * first, then the file is created, written and flushed, and only after that does the record learn
 * its path. Write and flush are replaceable steps, and a failure of either takes the same cleanup.
 */
#include "app/src/capture/save_capture.h"

#include <system_error>

#include "app/src/capture/naming_facts.h"
#include "app/src/capture/view_values.h"
#include "mv-core/src/files/file_io.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/naming/naming.h"
#include "mv-core/src/naming/unique_file.h"

namespace mirvane_lib::capture {
namespace {

constexpr std::string_view kLogTarget = "mirvane_lib::postprocess";

}  // namespace

SaveFileSteps system_file_steps() {
    return {
        [](mv_core::files::OutputFile& file, std::span<const std::uint8_t> bytes) {
            return file.write(bytes);
        },
        [](const std::filesystem::path& path) { return mv_core::files::flush_file(path); },
    };
}

mv_core::Result<std::filesystem::path> save_capture_in(const std::filesystem::path& folder,
                                                       const mv_core::config::Output& output,
                                                       CaptureRecord& record,
                                                       const SaveFileSteps& steps) {
    const std::string stem =
        mv_core::naming::render_pattern(output.file_pattern, naming_context(record));
    auto created = mv_core::naming::create_unique_file(path_display_text(folder), stem, "png",
                                                       naming_policy(output.conflict),
                                                       record.time.millisecond);
    if (!created) return std::move(created).error();

    const std::filesystem::path path = mv_core::files::path_from_utf8(created->path);
    auto written = steps.write(created->file, record.png);
    // The flush runs only after a successful write, so `written` holds the first error and one
    // test covers both steps.
    if (written) written = steps.flush(path);
    if (!written) {
        // A half-written PNG is worse than none: it looks like the capture.
        (void)created->file.close();
        // The file is closed before the removal because Windows can refuse to delete a file that
        // is still open. The removal's own error is dropped, so the caller gets the write or flush
        // error that caused it.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return mv_core::Error::save(created->path + ": " + written.error().display());
    }

    // Reached only when both steps succeeded; after a failed save, a path from an earlier save
    // stays in the record.
    record.set_saved_path(path);
    mv_core::log::log_info(kLogTarget, mv_core::log::format_text("saved {} ({} bytes)",
                                                                 created->path, record.png.size()));
    (void)created->file.close();
    return path;
}

}  // namespace mirvane_lib::capture
