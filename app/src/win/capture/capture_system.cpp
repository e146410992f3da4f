/*
 * Builds the record of callbacks through which the capture and editor commands reach Windows and
 * the running program. The first builder sets the hooks that need only the state; the second runs
 * it on the app's own state and adds those that need windows, grants or the app itself. The pin
 * hooks keep a plain reference to the state, while the app's hooks keep a weak pointer and lock it
 * on each call.
 */
#include "app/src/win/capture/capture_system.h"

#include <windows.h>

#include <utility>

#include "app/src/state/app_state.h"
#include "app/src/win/app/capture_requests.h"
#include "app/src/win/app/main_window.h"
#include "app/src/win/capture/copy_capture.h"
#include "app/src/win/capture/pin_access.h"
#include "app/src/win/page_windows/window_tasks.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/screen.h"
#include "mv-core/src/win/system.h"

namespace mirvane_lib::win::capture {

using mirvane_lib::capture::CaptureSystem;

CaptureSystem state_capture_system(state::AppState& state) {
    CaptureSystem system;
    // Comes before the assignments below, so a hook set in both places ends up as the one given
    // here.
    mirvane_lib::capture::use_system_files(system);
    // DeleteFileW refuses a read-only file, as Explorer's users expect.
    system.delete_file =
        [](const std::filesystem::path& path) -> mv_core::Status<mv_core::IoError> {
        // The error is taken straight after the failed call, before another Windows call can
        // replace the thread's last error.
        if (!DeleteFileW(path.c_str())) return mv_core::IoError::last_os_error();
        return {};
    };
    system.copy_capture = [](bool copy_path, mv_core::config::ClipboardMode mode,
                             mirvane_lib::capture::CaptureRecord& record) {
        return copy_capture(copy_path, mode, record);
    };
    system.put_text = [](std::string_view text) { return mv_core::win::clipboard::put_text(text); };
    system.put_image = [](std::span<const std::uint8_t> dib, std::span<const std::uint8_t> png) {
        // The empty third argument is the file list: the bitmap and the PNG go on without a file.
        return mv_core::win::clipboard::put(dib, png, {});
    };
    system.pin = [&state](mirvane_lib::capture::PinImage image) {
        return show_pin(state, std::move(image));
    };
    system.pins = [&state](mirvane_lib::capture::PinsAction action) { tell_pins(state, action); };
    system.cursor_position = [] {
        POINT at{};
        // This hook has no way to report a failure, so a failed query answers a default Point.
        if (!GetCursorPos(&at)) return mv_core::Point{};
        return mv_core::Point{at.x, at.y};
    };
    system.monitors = [] { return mv_core::win::screen::list_monitors(); };
    system.virtual_screen = [] { return mv_core::win::screen::virtual_screen(); };
    system.local_now = [] { return mv_core::win::system::local_now(); };
    system.unix_ms = [] { return mirvane_lib::capture::system_unix_ms(); };
    return system;
}

CaptureSystem app_capture_system(const std::shared_ptr<app::App>& app) {
    CaptureSystem system = state_capture_system(app->state());
    const std::weak_ptr<app::App> weak = app;
    system.start_delayed_capture = [weak](mv_core::capture_service::CaptureMode mode,
                                          std::optional<std::uint32_t> seconds) {
        // The locked pointer lives until the call returns, so the app cannot be destroyed halfway
        // through it.
        if (auto held = weak.lock()) app::start_delayed_capture(held, mode, seconds);
    };
    system.close_preview = [weak] {
        if (auto held = weak.lock()) page_windows::close_preview(held->shell());
    };
    system.open_editor = [weak](std::string query) {
        auto held = weak.lock();
        if (!held) return;
        page_windows::open_editor(held->shell(), app::pages_of(held), held->state(),
                                  std::move(query));
    };
    system.claim_write = [weak](std::string_view path)
        -> mv_core::Result<std::string, mirvane_lib::shell::PathRefusal> {
        auto held = weak.lock();
        // With the app gone the claim answers the same refusal as a path without a grant, so
        // callers need no extra case.
        if (!held) return mirvane_lib::shell::PathRefusal::NotGranted;
        return held->shell().grants().claim_write(path);
    };
    return system;
}

}  // namespace mirvane_lib::win::capture
