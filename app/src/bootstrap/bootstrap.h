#pragma once

// The start-up payload: everything a page needs to draw itself, built fresh
// on every call (nothing of it is cached).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/src/commands/services.h"
#include "app/src/hotkeys/status_list.h"
#include "mv-core/src/config/config.h"
#include "mv-core/src/json/tree.h"
#include "mv-core/src/screen/monitors.h"

namespace mirvane_lib::bootstrap {

// The application version, as the log's start line and the diagnostics
// report also give it.
inline constexpr const char* kVersion = "0.1.0";

struct Bootstrap {
    std::string version = kVersion;
    mv_core::config::Config config;
    std::string lang;
    std::vector<mv_core::screen::MonitorInfo> monitors;
    std::vector<hotkeys::HotkeyStatusEntry> hotkeys;  // nine, in action order
    std::optional<bool> snipping_key;
    bool autostart = false;
    std::optional<mv_core::json::OrderedTree> last_capture;
    std::string default_save_dir;
    std::string save_dir;
    std::string os;
    std::uint64_t pins = 0;
    std::string ocr_engine;  // "windows" or "tesseract"
};

// Reads each part in turn; every step takes at most one lock and lets it go
// before the next, and none is held while Windows is asked. Never fails.
Bootstrap bootstrap(const commands::Services& services);

// {"version", "config", "lang", "monitors", "hotkeys", "snippingKey",
//  "autostart", "lastCapture", "defaultSaveDir", "saveDir", "os", "pins",
//  "ocrEngine"},
// in that order.
mv_core::json::OrderedTree to_json(const Bootstrap& payload);

}  // namespace mirvane_lib::bootstrap
