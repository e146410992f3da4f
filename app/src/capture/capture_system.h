#pragma once

// What the capture and editor commands need of Windows and of the running
// program beside the shared state: the clipboard, the pin thread, the
// windows, the save dialog's grants and the file system. The Windows build
// fills it from the application (win/capture/capture_system.h); native
// tests fill it with fakes. Every member may be called on any thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/capture/capture_record.h"
#include "app/src/capture/save_capture.h"
#include "app/src/shell/path_grants.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/local_time.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/capture_service/capture_mode.h"
#include "mv-core/src/config/config.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/screen/monitors.h"

namespace mirvane_lib::capture {

// One image for the pin thread: width × height pixels of four bytes (blue,
// green, red, fourth byte), its top-left corner at (x, y) on the screen.
struct PinImage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// What the pin thread is told about every pin at once.
enum class PinsAction : std::uint8_t { CloseAll, ReleaseAll };

struct CaptureSystem {
    // ---- the clipboard ----
    std::function<mv_core::Status<>(bool copy_path, mv_core::config::ClipboardMode mode,
                                    CaptureRecord& record)>
        copy_capture =
            [](bool, mv_core::config::ClipboardMode, CaptureRecord&) -> mv_core::Status<> {
        return mv_core::Error::clipboard("no clipboard");
    };
    std::function<mv_core::Status<>(std::string_view text)> put_text =
        [](std::string_view) -> mv_core::Status<> {
        return mv_core::Error::clipboard("no clipboard");
    };
    // Replaces the clipboard with a 24-bit CF_DIB and the "PNG" format.
    std::function<mv_core::Status<>(std::span<const std::uint8_t> dib,
                                    std::span<const std::uint8_t> png)>
        put_image =
            [](std::span<const std::uint8_t>, std::span<const std::uint8_t>) -> mv_core::Status<> {
        return mv_core::Error::clipboard("no clipboard");
    };

    // ---- the pin thread ----
    // Starts the pin thread when none runs, then hands it the image; an
    // error when the thread could not be started (the image is not shown).
    std::function<mv_core::Status<>(PinImage image)> pin = [](PinImage) -> mv_core::Status<> {
        return mv_core::Error::other("no pin thread");
    };
    // Tells a running pin thread; never starts one.
    std::function<void(PinsAction action)> pins = [](PinsAction) {};

    // ---- windows and captures ----
    std::function<void(mv_core::capture_service::CaptureMode mode,
                       std::optional<std::uint32_t> seconds)>
        start_delayed_capture =
            [](mv_core::capture_service::CaptureMode, std::optional<std::uint32_t>) {};
    std::function<void()> close_preview = [] {};
    // `query` is "capture=5" or "history=-2".
    std::function<void(std::string query)> open_editor = [](std::string) {};
    std::function<mv_core::Point()> cursor_position = [] { return mv_core::Point{}; };
    std::function<std::vector<mv_core::screen::MonitorInfo>()> monitors = [] {
        return std::vector<mv_core::screen::MonitorInfo>{};
    };
    std::function<mv_core::Rect()> virtual_screen = [] { return mv_core::Rect{}; };

    // ---- time ----
    std::function<mv_core::LocalTime()> local_now = [] { return mv_core::LocalTime{}; };
    // Milliseconds since 1970-01-01 UTC; 0 for a clock before that.
    std::function<std::int64_t()> unix_ms = [] { return std::int64_t{0}; };

    // ---- files picked by the user ----
    // The path to write when the save dialog handed `path` out (the grant is
    // used up), else why not.
    std::function<mv_core::Result<std::string, shell::PathRefusal>(std::string_view path)>
        claim_write = [](std::string_view) -> mv_core::Result<std::string, shell::PathRefusal> {
        return shell::PathRefusal::NotGranted;
    };
    // Replaces the file's contents in one step (mv-core/src/files/write_replacing.h).
    std::function<mv_core::Status<mv_core::IoError>(const std::string& path,
                                                    std::span<const std::uint8_t> bytes)>
        write_replacing;
    // Deletes a file; an error when it is missing, locked or read-only.
    std::function<mv_core::Status<mv_core::IoError>(const std::filesystem::path& path)> delete_file;
    // Writing a new file in the output folder.
    SaveFileSteps save_steps = system_file_steps();
};

// The file-system members as the system does them, on UTF-8 paths.
void use_system_files(CaptureSystem& system);

// 0 for a clock before 1970.
std::int64_t system_unix_ms();

}  // namespace mirvane_lib::capture
