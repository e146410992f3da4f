#pragma once

#include <cstdint>
#include <vector>

#include "app/src/state/app_state.h"
#include "mv-core/src/capture_service/records.h"

namespace mirvane_lib::hotkeys {

// An owned copy of a report list, detail texts included.
std::vector<mv_core::capture_service::HotkeyReport> clone_hotkey_reports(
    const std::vector<mv_core::capture_service::HotkeyReport>& reports);

// Starts a registration: its number, newer than every earlier one.
std::uint64_t begin_hotkey_registration(state::AppState& state);

// Keeps `reports` as the hot-key states when registration `generation` is
// still the newest; a reply of an older one is dropped. True when kept.
bool keep_hotkey_reports(state::AppState& state, std::uint64_t generation,
                         std::vector<mv_core::capture_service::HotkeyReport> reports);

}  // namespace mirvane_lib::hotkeys
