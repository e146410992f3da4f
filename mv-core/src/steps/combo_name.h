#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Which key combinations the step recorder records, and their names.
namespace mv_core::steps {

// Where a navigation key (arrows, Home, End, Page Up/Down, Insert, Clear)
// came from: its own key (the extended flag set) or the numeric keypad with
// Num Lock off, where it types an Alt code while Alt is held.
enum class NavigationKey : std::uint8_t { Dedicated, Keypad };

// The name of a recordable combination ("Ctrl+C", "Enter", "F5",
// "Shift+Enter"), or none for typing: plain or shifted characters, the
// modifier keys alone, AltGr with a character key, Alt+Tab and Win+Tab,
// and Alt with keypad keys (an Alt code such as Alt+0169, which may be a
// password being typed). `modifiers` holds the hot-key bits (Alt 1, Ctrl 2,
// Shift 4, Win 8).
std::optional<std::string> combo_name(std::uint32_t modifiers, std::uint32_t vk, bool altgr,
                                      NavigationKey navigation = NavigationKey::Dedicated);

}  // namespace mv_core::steps
