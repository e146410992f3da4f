/*
 * Converts between hot-key actions, their numeric identifiers and the captures they start, and
 * finds key combinations bound twice. The two identifier functions are inverses and both rest on
 * the order of the action table, so reordering that table renumbers the keys.
 */
#include "mv-core/src/capture_service/hotkey_ids.h"

#include <cstddef>

namespace mv_core::capture_service {

std::uint32_t hotkey_id(hotkey::HotkeyAction action) {
    // Index 0 becomes identifier 1 and index 8 becomes 9, so 0 belongs to no action.
    return static_cast<std::uint32_t>(hotkey::hotkey_action_index(action)) + 1;
}

std::optional<hotkey::HotkeyAction> action_of_hotkey_id(std::uint64_t id) {
    // Zero must be refused before the subtraction, because 0 - 1 wraps round to a huge unsigned
    // index.
    if (id < 1 || id > hotkey::kHotkeyActionCount) return std::nullopt;
    return hotkey::kHotkeyActions[static_cast<std::size_t>(id - 1)];
}

std::optional<CaptureMode> capture_mode_of(hotkey::HotkeyAction action) {
    using V = CaptureMode::Variant;
    switch (action) {
        case hotkey::HotkeyAction::Region:
            return CaptureMode(V::Region);
        case hotkey::HotkeyAction::ActiveWindow:
            return CaptureMode(V::ActiveWindow);
        case hotkey::HotkeyAction::Fullscreen:
            return CaptureMode(V::Fullscreen);
        case hotkey::HotkeyAction::AllMonitors:
            return CaptureMode(V::AllMonitors);
        case hotkey::HotkeyAction::LastRegion:
            return CaptureMode(V::LastRegion);
        case hotkey::HotkeyAction::Scrolling:
            return CaptureMode(V::Scrolling);
        case hotkey::HotkeyAction::Text:
            return CaptureMode(V::Text);
        case hotkey::HotkeyAction::Steps:
            return std::nullopt;
        case hotkey::HotkeyAction::Gif:
            return CaptureMode(V::Gif);
    }
    // Reached only by a value outside the named actions.
    return std::nullopt;
}

std::vector<hotkey::HotkeyAction> find_duplicate_hotkeys(
    std::span<const hotkey::HotkeyBinding> bindings) {
    std::vector<hotkey::HotkeyAction> duplicates;
    // The first binding has nothing before it, so the scan starts at the second.
    for (std::size_t i = 1; i < bindings.size(); ++i) {
        const auto* key = std::get_if<hotkey::Hotkey>(&bindings[i].binding);
        if (!key) continue;
        for (std::size_t j = 0; j < i; ++j) {
            const auto* earlier = std::get_if<hotkey::Hotkey>(&bindings[j].binding);
            if (earlier && *earlier == *key) {
                duplicates.push_back(bindings[i].action);
                // One match is enough: for three equal keys the second and third are each reported
                // once.
                break;
            }
        }
    }
    return duplicates;
}

}  // namespace mv_core::capture_service
