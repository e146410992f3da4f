/*
 * Translates hot-key actions to numeric ids and back, maps them to capture modes and finds
 * clashing bindings. Ids are the action's index plus one, so index 0 becomes id 1, and the way
 * back relies on kHotkeyActions standing in index order.
 */
#include "mv-core/src/service/hotkey_ids.h"

#include <cstddef>

namespace mv_core::service {

std::uint32_t hotkey_id(HotkeyAction action) {
    return static_cast<std::uint32_t>(hotkey_action_index(action)) + 1;
}

std::optional<HotkeyAction> action_of_hotkey_id(std::uint64_t id) {
    // Checked at full 64-bit width before the narrowing cast; id 0 must stop here, as id - 1 would
    // wrap around.
    if (id < 1 || id > kHotkeyActionCount) return std::nullopt;
    return kHotkeyActions[static_cast<std::size_t>(id - 1)];
}

std::optional<CaptureMode> capture_mode_of(HotkeyAction action) {
    using V = CaptureMode::Variant;
    switch (action) {
        case HotkeyAction::Region:
            return CaptureMode(V::Region);
        case HotkeyAction::ActiveWindow:
            return CaptureMode(V::ActiveWindow);
        case HotkeyAction::Fullscreen:
            return CaptureMode(V::Fullscreen);
        case HotkeyAction::AllMonitors:
            return CaptureMode(V::AllMonitors);
        case HotkeyAction::LastRegion:
            return CaptureMode(V::LastRegion);
        case HotkeyAction::Scrolling:
            return CaptureMode(V::Scrolling);
        case HotkeyAction::Text:
            return CaptureMode(V::Text);
        case HotkeyAction::Steps:
            // The one listed action without a capture mode.
            return std::nullopt;
        case HotkeyAction::Gif:
            return CaptureMode(V::Gif);
    }
    return std::nullopt;
}

// Compares each binding with those before it and reports the later one: three actions on one key
// yield the second and third. Bindings that hold no Hotkey never clash, and the break keeps a
// binding from being reported twice.
std::vector<HotkeyAction> find_duplicate_hotkeys(std::span<const HotkeyBinding> bindings) {
    std::vector<HotkeyAction> duplicates;
    for (std::size_t i = 1; i < bindings.size(); ++i) {
        const auto* key = std::get_if<Hotkey>(&bindings[i].binding);
        if (!key) continue;
        for (std::size_t j = 0; j < i; ++j) {
            const auto* earlier = std::get_if<Hotkey>(&bindings[j].binding);
            if (earlier && *earlier == *key) {
                duplicates.push_back(bindings[i].action);
                break;
            }
        }
    }
    return duplicates;
}

}  // namespace mv_core::service
