#pragma once

#include <chrono>
#include <vector>

#include "app/src/win/app/app.h"
#include "mv-core/src/capture_service/records.h"

namespace mirvane_lib::win::hotkeys {

inline constexpr std::chrono::seconds kHotkeyReplyWait{5};

// Has the capture service register the nine hot keys of the current
// settings and keeps its per-key reports in AppState.hotkey_status. Waits
// at most kHotkeyReplyWait for the answer, holding the service lock; an
// answer that comes later still updates the kept reports, unless a newer
// registration has started by then. Empty without a service or an answer.
std::vector<mv_core::capture_service::HotkeyReport> register_hotkeys(const app::AppHandle& app);

}  // namespace mirvane_lib::win::hotkeys
