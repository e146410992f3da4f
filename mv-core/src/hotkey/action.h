#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mv_core::hotkey {

// The nine hot-key actions in the order of the settings' hot-key members.
// The capture service registers the action at position i under the hot-key
// identifier i + 1.
enum class HotkeyAction : std::uint8_t {
    Region,
    ActiveWindow,
    Fullscreen,
    AllMonitors,
    LastRegion,
    Scrolling,
    Text,
    Steps,
    Gif,
};

inline constexpr std::size_t kHotkeyActionCount = 9;

inline constexpr std::array<HotkeyAction, kHotkeyActionCount> kHotkeyActions = {
    HotkeyAction::Region,      HotkeyAction::ActiveWindow, HotkeyAction::Fullscreen,
    HotkeyAction::AllMonitors, HotkeyAction::LastRegion,   HotkeyAction::Scrolling,
    HotkeyAction::Text,        HotkeyAction::Steps,        HotkeyAction::Gif,
};

constexpr std::size_t hotkey_action_index(HotkeyAction action) {
    return static_cast<std::size_t>(action);
}

// The key of the action's member in the settings: "region", "activeWindow" ...
std::string_view hotkey_action_json_name(HotkeyAction action);
// The variant name: Region, ActiveWindow ...
std::string_view debug_text(HotkeyAction action);

}  // namespace mv_core::hotkey
