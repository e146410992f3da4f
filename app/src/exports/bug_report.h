#pragma once

// The bug-report bundle of picked captures: their images, the text stored
// (or, for the first few, recognised) for each, the error codes in it, the
// computer's environment and the report skeleton, in one ZIP archive.
// Any worker thread; the history lock is held only in short steps.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/src/exports/export_system.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/screen/monitors.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::exports {

// The version the report names.
inline constexpr std::string_view kAppVersion = "0.1.0";

// Recognition runs for at most this many screenshots of one report, the
// first ones in report order.
inline constexpr std::size_t kMaxRecognisedScreenshots = 10;

// "1920×1080 @100% ★": the size, the scale of the display's DPI to the
// nearest percent, and the star for the primary display.
std::string display_line(const mv_core::screen::MonitorInfo& monitor);

// Writes the report for `ids` to `path` (".zip" ensured) and answers the
// written file, else an error key.
mv_core::Result<WrittenFile, std::string> write_bug_report(state::AppState& state,
                                                           std::span<const std::int64_t> ids,
                                                           std::string_view path,
                                                           const ExportSystem& system);

}  // namespace mirvane_lib::exports
