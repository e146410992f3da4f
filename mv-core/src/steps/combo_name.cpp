#include "mv-core/src/steps/combo_name.h"

#include "mv-core/src/hotkey/key.h"
#include "mv-core/src/hotkey/virtual_keys.h"

namespace mv_core::steps {
namespace {

constexpr std::uint32_t kVkClear = 0x0C;
constexpr std::uint32_t kHeldForAnyKey = hotkey::kModCtrl | hotkey::kModAlt | hotkey::kModWin;

bool in(std::uint32_t vk, std::uint32_t first, std::uint32_t last) {
    return vk >= first && vk <= last;
}

// The keys AltGr types a character with.
bool is_altgr_character(std::uint32_t vk) {
    return vk == hotkey::kVkSpace || in(vk, hotkey::kVkDigit0, hotkey::kVkDigit9) ||
           in(vk, hotkey::kVkA, hotkey::kVkZ) || in(vk, 0xBA, 0xC0) || in(vk, 0xDB, 0xDF) ||
           vk == 0xE2;
}

bool is_modifier_key(std::uint32_t vk) {
    return in(vk, 0x10, 0x12) || in(vk, 0xA0, 0xA5) || vk == 0x5B || vk == 0x5C;
}

// With Num Lock off the keypad's digits arrive as these keys, without the
// extended flag that their own keys carry.
bool is_keypad_navigation(std::uint32_t vk) {
    return vk == kVkClear || in(vk, hotkey::kVkPageUp, hotkey::kVkDown) || vk == hotkey::kVkInsert;
}

}  // namespace

std::optional<std::string> combo_name(std::uint32_t modifiers, std::uint32_t vk, bool altgr,
                                      NavigationKey navigation) {
    modifiers &= hotkey::kModAlt | hotkey::kModCtrl | hotkey::kModShift | hotkey::kModWin;
    if (altgr && (modifiers & hotkey::kModWin) == 0 && is_altgr_character(vk)) return std::nullopt;
    if (is_modifier_key(vk)) return std::nullopt;
    // Alt and keypad digits type a character by its code.
    if (modifiers == hotkey::kModAlt &&
        (in(vk, hotkey::kVkNumpad0, hotkey::kVkNumpad9) ||
         (navigation == NavigationKey::Keypad && is_keypad_navigation(vk)))) {
        return std::nullopt;
    }
    const bool always_named = vk == hotkey::kVkEnter || vk == hotkey::kVkEscape ||
                              vk == hotkey::kVkDelete || in(vk, hotkey::kVkF1, hotkey::kVkF24);
    if (!always_named) {
        if ((modifiers & kHeldForAnyKey) == 0) return std::nullopt;
        if (vk == hotkey::kVkTab && (modifiers & (hotkey::kModAlt | hotkey::kModWin)) != 0)
            return std::nullopt;
    }
    return hotkey::Hotkey{modifiers, vk}.to_text();
}

}  // namespace mv_core::steps
