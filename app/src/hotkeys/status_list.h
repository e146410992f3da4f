#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "mv-core/src/hotkey/action.h"
#include "mv-core/src/hotkey/binding.h"
#include "mv-core/src/hotkey/status.h"
#include "mv-core/src/json/tree.h"

namespace mirvane_lib::hotkeys {

// One action's line of the hot-key status list that the pages show.
struct HotkeyStatusEntry {
    mv_core::hotkey::HotkeyAction action = mv_core::hotkey::HotkeyAction::Region;
    // The configured text trimmed; none when null or blank.
    std::optional<std::string> binding;
    mv_core::hotkey::HotkeyStatus status = mv_core::hotkey::HotkeyStatus::disabled();

    friend bool operator==(const HotkeyStatusEntry&, const HotkeyStatusEntry&) = default;
};

// The status of each action as the last registration reported it; none for
// an action it did not mention.
using HotkeyStatuses =
    std::array<std::optional<mv_core::hotkey::HotkeyStatus>, mv_core::hotkey::kHotkeyActionCount>;

// Always nine entries in action order; an action without a reported status
// is Disabled (so an empty registration list gives nine disabled entries).
std::vector<HotkeyStatusEntry> hotkey_status_list(const mv_core::hotkey::HotkeyTexts& texts,
                                                  const HotkeyStatuses& statuses);

// As above from the registration's reports (records with `action` and
// `status`); the first report of an action counts.
template <typename Reports>
std::vector<HotkeyStatusEntry> hotkey_status_list(const mv_core::hotkey::HotkeyTexts& texts,
                                                  const Reports& last_registration) {
    HotkeyStatuses statuses;
    for (const auto& report : last_registration) {
        auto& slot = statuses[mv_core::hotkey::hotkey_action_index(report.action)];
        if (!slot) slot = report.status;
    }
    return hotkey_status_list(texts, statuses);
}

// {"state":"registered"}, {"state":"invalid","detail":"duplicate"}.
mv_core::json::OrderedTree hotkey_status_to_json(const mv_core::hotkey::HotkeyStatus& status);
// Writes the member "hotkeys": an array of {"action","binding","status"}.
void serialize_hotkey_statuses_field(mv_core::json::OrderedTree& object,
                                     const std::vector<HotkeyStatusEntry>& entries);

// Appends the status's debug text, as the diagnostics report prints it:
// Registered, Invalid("duplicate").
void debug_hotkey_status(std::string& sink, const mv_core::hotkey::HotkeyStatus& status);

}  // namespace mirvane_lib::hotkeys
