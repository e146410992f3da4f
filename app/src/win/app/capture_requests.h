#pragma once

#include <cstdint>
#include <optional>

#include "app/src/win/app/app.h"
#include "mv-core/src/capture_service/capture_mode.h"

namespace mirvane_lib::win::app {

inline constexpr std::uint32_t kMaxCaptureDelaySecs = 60;

// Asks the capture service for a capture. With `hide_main`, a visible main
// window is hidden first and the request goes 200 ms later from a thread of
// its own; otherwise it goes at once. Without a service nothing is sent.
enum class HideMain { No, Yes };
void start_capture(const AppHandle& app, mv_core::capture_service::CaptureMode mode,
                   HideMain hide_main);

// A capture after a countdown of `seconds` (the settings' delay when none),
// at most kMaxCaptureDelaySecs; hides a visible main window first.
void start_delayed_capture(const AppHandle& app, mv_core::capture_service::CaptureMode mode,
                           std::optional<std::uint32_t> seconds);

// The thread body of a capture asked for while the main window was shown.
void capture_after_hide_thread_main(const AppHandle& app,
                                    mv_core::capture_service::CaptureMode mode);

}  // namespace mirvane_lib::win::app
