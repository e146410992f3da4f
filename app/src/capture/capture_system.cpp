/*
 * Provides the real file operations and clock; the two members filled here have no default, so
 * calling either while it is still empty throws std::bad_function_call.
 */
#include "app/src/capture/capture_system.h"

#include <chrono>
#include <system_error>

#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/files/write_replacing.h"

namespace mirvane_lib::capture {

void use_system_files(CaptureSystem& system) {
    system.write_replacing = [](const std::string& path, std::span<const std::uint8_t> bytes) {
        return mv_core::files::write_replacing(mv_core::files::path_from_utf8(path), bytes);
    };
    system.delete_file =
        [](const std::filesystem::path& path) -> mv_core::Status<mv_core::IoError> {
        std::error_code error;
        // A missing file is a failure too: the user expected it to be there.
        if (std::filesystem::remove(path, error)) return {};
        // remove answers false with no error code when nothing was at the path, so that case needs
        // an error of its own.
        if (!error)
            return mv_core::IoError::custom(mv_core::IoErrorKind::NotFound, "file not found");
        return mv_core::IoError::from_os(error.value());
    };
}

std::int64_t system_unix_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // A clock 5 ms before 1970 gives -5, which becomes 0.
    return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

}  // namespace mirvane_lib::capture
