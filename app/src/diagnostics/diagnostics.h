#pragma once

// The plain-text report of system facts that the About view copies for bug
// reports. It names no files, folders or windows.

#include <optional>
#include <string>
#include <vector>

#include "app/src/commands/services.h"
#include "mv-core/src/capture_service/records.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/screen/monitors.h"

namespace mirvane_lib::diagnostics {

struct DiagnosticsFacts {
    std::string os_version;
    std::vector<mv_core::screen::MonitorInfo> monitors;
    mv_core::Rect virtual_screen;
    std::optional<bool> snipping_key;
    std::vector<mv_core::capture_service::HotkeyReport>
        hotkeys;  // as the last registration left them
    std::optional<commands::CaptureSummary> last_capture;
};

// The facts, gathered one at a time (the hot-key reports are copied before
// the last capture is looked up).
DiagnosticsFacts gather_facts(const commands::Services& services);

// One line per fact, each ending in "\n".
std::string diagnostics_text(const DiagnosticsFacts& facts);

}  // namespace mirvane_lib::diagnostics
