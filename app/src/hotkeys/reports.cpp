#include "app/src/hotkeys/reports.h"

namespace mirvane_lib::hotkeys {

std::vector<mv_core::capture_service::HotkeyReport> clone_hotkey_reports(
    const std::vector<mv_core::capture_service::HotkeyReport>& reports) {
    return reports;
}

std::uint64_t begin_hotkey_registration(state::AppState& state) {
    return state.hotkey_generation.fetch_add(1) + 1;
}

bool keep_hotkey_reports(state::AppState& state, std::uint64_t generation,
                         std::vector<mv_core::capture_service::HotkeyReport> reports) {
    // Checked under the lock, so a newer registration's list, once kept,
    // is never replaced by an older reply.
    std::lock_guard lock(state.hotkey_status_lock);
    if (state.hotkey_generation.load() != generation) return false;
    state.hotkey_status = std::move(reports);
    return true;
}

}  // namespace mirvane_lib::hotkeys
