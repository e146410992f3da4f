#pragma once

// What the commands and the image routes read and do outside themselves:
// the shared application state, the recent records, the history library
// and Windows. The program fills it from AppState (app::state_services)
// and the system (win::commands::add_system_services); tests fill it with
// fixtures. A member left as it is answers "nothing there" (no capture, no
// monitors, a failing shell), so a partly filled record is always safe to
// call. Every member may be called on any thread and takes its own locks,
// one at a time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/commands/registry.h"
#include "app/src/shell/host/host.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/base/local_time.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/capture_service/capture_mode.h"
#include "mv-core/src/capture_service/records.h"
#include "mv-core/src/config/config.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/json/tree.h"
#include "mv-core/src/screen/monitors.h"

namespace mirvane_lib::commands {

// The size and timings of a finished capture, as the diagnostics show them.
struct CaptureSummary {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double grab_ms = 0;
    double overlay_ms = 0;
    double to_overlay_ms = 0;
    double encode_ms = 0;
};

// A recent capture's saved file: `found` false when no recent capture has
// the id; `path` empty when it was never saved (or its file was deleted).
struct SavedPathLookup {
    bool found = false;
    std::optional<std::filesystem::path> path;
};

struct Services {
    // ---- fixed folders and files ----
    std::filesystem::path config_path;
    std::filesystem::path log_dir;
    std::filesystem::path library_dir;
    std::filesystem::path default_save_dir;
    std::filesystem::path exe_path;

    // ---- shared state ----
    std::function<mv_core::config::Config()> config_snapshot = [] {
        return mv_core::config::Config::defaults();
    };
    // Runs `change` under the settings write lock; when it returns true the
    // settings file is written before the lock is let go (a failed write is
    // the caller's to ignore or report).
    std::function<mv_core::Status<>(const std::function<bool(mv_core::config::Config&)>& change)>
        update_config = [](const auto&) -> mv_core::Status<> { return {}; };
    // The effective save folder: the configured one, else the default one.
    std::function<std::filesystem::path()> output_folder;
    std::function<std::vector<mv_core::capture_service::HotkeyReport>()> hotkey_reports = [] {
        return std::vector<mv_core::capture_service::HotkeyReport>{};
    };
    std::function<std::string()> locale_code = [] { return std::string("en"); };
    // Pinned-image windows open now; 0 without a pin thread.
    std::function<std::uint64_t()> open_pins = [] { return std::uint64_t{0}; };
    std::function<void(const mv_core::capture_service::CaptureMode& mode)> start_capture =
        [](const auto&) {};

    // ---- recent records ----
    // The JSON view of the newest recent capture.
    std::function<std::optional<mv_core::json::OrderedTree>()> last_capture_result = [] {
        return std::optional<mv_core::json::OrderedTree>{};
    };
    std::function<std::optional<CaptureSummary>()> last_capture_summary = [] {
        return std::optional<CaptureSummary>{};
    };
    std::function<SavedPathLookup(std::uint64_t id)> capture_saved_path = [](std::uint64_t) {
        return SavedPathLookup{};
    };
    // Copies of the bytes served by the image routes.
    std::function<std::optional<std::string>(std::uint64_t id)> capture_png = [](std::uint64_t) {
        return std::optional<std::string>{};
    };
    std::function<std::optional<std::string>(std::uint64_t id)> gif_bytes = [](std::uint64_t) {
        return std::optional<std::string>{};
    };
    std::function<std::optional<std::string>(std::uint64_t uid)> step_png = [](std::uint64_t) {
        return std::optional<std::string>{};
    };
    // The JSON view of a recent GIF recording.
    std::function<std::optional<mv_core::json::OrderedTree>(std::uint64_t id)> gif_result =
        [](std::uint64_t) { return std::optional<mv_core::json::OrderedTree>{}; };
    // The image file ("thumb.png": the thumbnail) of a library row; none
    // when the library cannot be opened or has no such row (the library's
    // accessor logs why).
    std::function<std::optional<std::filesystem::path>(std::int64_t id, std::string_view name)>
        history_file =
            [](std::int64_t, std::string_view) { return std::optional<std::filesystem::path>{}; };

    // ---- Windows ----
    std::function<std::vector<mv_core::screen::MonitorInfo>()> monitors = [] {
        return std::vector<mv_core::screen::MonitorInfo>{};
    };
    std::function<mv_core::Rect()> virtual_screen = [] { return mv_core::Rect{}; };
    std::function<std::optional<bool>()> snipping_key = [] { return std::optional<bool>{}; };
    std::function<bool(const std::filesystem::path& exe)> autostart_enabled =
        [](const std::filesystem::path&) { return false; };
    std::function<std::string()> os_version = [] { return std::string("unknown"); };
    // The text engine recognition uses: "windows" (the Windows Runtime
    // engine) or "tesseract" (the engine that comes with the program).
    std::function<std::string()> ocr_engine = [] { return std::string("tesseract"); };
    std::function<mv_core::LocalTime()> local_now = [] { return mv_core::LocalTime{}; };
    std::function<mv_core::Status<>(std::string_view verb, std::string_view target)> shell_execute =
        [](std::string_view, std::string_view) -> mv_core::Status<> {
        return mv_core::Error::other("ShellExecute failed (0)");
    };
    std::function<mv_core::Status<>(std::string_view path)> reveal_in_explorer =
        [](std::string_view) -> mv_core::Status<> {
        return mv_core::Error::other("explorer is not available");
    };

    // ---- the commands the features registered (commands::add) ----
    Registry commands;
};

}  // namespace mirvane_lib::commands
