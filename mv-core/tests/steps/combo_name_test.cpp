/*
 * Checks which key presses become a named step and which give no name. combo_name takes the
 * modifier bits, the virtual key code, whether AltGr is down and, optionally, which set of
 * navigation keys the press came from. Presses that would reveal typed text, such as letters,
 * AltGr characters and Alt codes, must return no name.
 */
#include "mv-core/src/steps/combo_name.h"

#include <gtest/gtest.h>

#include "mv-core/src/hotkey/key.h"

namespace mv_core::steps {
namespace {

constexpr std::uint32_t kAlt = hotkey::kModAlt, kCtrl = hotkey::kModCtrl,
                        kShift = hotkey::kModShift, kWin = hotkey::kModWin;

// Modifiers are named in the fixed order Ctrl, Alt, Shift, Win, and the extra bit 0x4000 leaves no
// trace in the name. Shift alone does not turn a typing key into a step, so Shift+H has no name,
// but it is named with keys such as Enter or Delete. Tab depends on its modifier: Ctrl+Tab is a
// step, while Alt+Tab, Win+Tab and plain Tab are not.
TEST(ComboName, NamesCombinationsAndNotTyping) {
    const struct {
        std::uint32_t modifiers, vk;
        bool altgr;
        const char* name;  // nullptr: no step
    } cases[] = {
        {kCtrl, 'C', false, "Ctrl+C"},
        {0, 0x0D, false, "Enter"},
        {0, 0x74, false, "F5"},
        {kShift, 0x0D, false, "Shift+Enter"},
        {kCtrl, 0x09, false, "Ctrl+Tab"},
        {kCtrl | kShift, 'S', false, "Ctrl+Shift+S"},
        {kAlt, 0x73, false, "Alt+F4"},
        {0, 0x1B, false, "Escape"},
        {kShift, 0x2E, false, "Shift+Delete"},
        {kShift, 0x87, false, "Shift+F24"},
        {kWin, 'E', false, "Win+E"},
        {kCtrl | kAlt | kShift | kWin | 0x4000, 'K', false, "Ctrl+Alt+Shift+Win+K"},
        // Typing, plain or shifted, and the modifiers alone.
        {0, 'H', false, nullptr},
        {kShift, 'H', false, nullptr},
        {kShift, '1', false, nullptr},
        {0, 0x20, false, nullptr},
        {kShift, 0xBA, false, nullptr},
        {0, 0x08, false, nullptr},
        {0, 0x25, false, nullptr},
        {0, 0x91, false, nullptr},
        {kCtrl, 0x11, false, nullptr},
        {kCtrl | kShift, 0xA0, false, nullptr},
        {kWin, 0x5B, false, nullptr},
        {kAlt, 0x12, false, nullptr},
        // Switching windows.
        {kAlt, 0x09, false, nullptr},
        {kAlt | kShift, 0x09, false, nullptr},
        {kWin, 0x09, false, nullptr},
        {0, 0x09, false, nullptr},
        // AltGr types characters; with other keys, or with Win, it is Ctrl+Alt.
        {kCtrl | kAlt, 'Q', true, nullptr},
        {kCtrl | kAlt, '2', true, nullptr},
        {kCtrl | kAlt, 0xDB, true, nullptr},
        {kCtrl | kAlt, 0xE2, true, nullptr},
        {kCtrl | kAlt, 0x0D, true, "Ctrl+Alt+Enter"},
        {kCtrl | kAlt | kWin, 'Q', true, "Ctrl+Alt+Win+Q"},
        {kCtrl | kAlt, 'Q', false, "Ctrl+Alt+Q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modifiers << " " << c.vk << " " << c.altgr);
        const auto name = combo_name(c.modifiers, c.vk, c.altgr);
        if (c.name == nullptr) {
            // The message is evaluated only when the check fails, which means a name is present,
            // so reading *name is valid there.
            EXPECT_FALSE(name) << *name;
        } else {
            EXPECT_EQ(name, std::optional<std::string>(c.name));
        }
    }
}

TEST(ComboName, AltCodesOnTheKeypadAreNoSteps) {
    // Alt+0169 with Num Lock on (keypad digits), or off (the keypad's
    // navigation keys without the extended flag), may be a password.
    for (std::uint32_t vk = 0x60; vk <= 0x69; ++vk) {
        // The keypad digits have codes of their own, so they must be refused whether or not the
        // caller says the key is on the keypad.
        EXPECT_FALSE(combo_name(kAlt, vk, false)) << vk;
        EXPECT_FALSE(combo_name(kAlt, vk, false, NavigationKey::Keypad)) << vk;
    }
    // Listed in the order of the digits they share a key with, 0 (Insert) to 9 (Page Up); 0x0C is
    // the 5 key.
    for (std::uint32_t vk : {0x2D, 0x23, 0x28, 0x22, 0x25, 0x0C, 0x27, 0x24, 0x26, 0x21}) {
        EXPECT_FALSE(combo_name(kAlt, vk, false, NavigationKey::Keypad)) << vk;
    }
    // The navigation keys of their own, and other modifiers with the keypad, stay steps.
    EXPECT_EQ(combo_name(kAlt, 0x24, false), "Alt+Home");
    // Same code as the refused keypad Left above: the last argument alone decides between a step
    // and a possible Alt code.
    EXPECT_EQ(combo_name(kAlt, 0x25, false, NavigationKey::Dedicated), "Alt+Left");
    EXPECT_EQ(combo_name(kCtrl, 0x60, false), "Ctrl+Numpad0");
    // Ctrl held along with Alt lifts the rule for Alt codes, so this digit is named.
    EXPECT_EQ(combo_name(kCtrl | kAlt, 0x61, false), "Ctrl+Alt+Numpad1");
    EXPECT_EQ(combo_name(kCtrl, 0x24, false, NavigationKey::Keypad), "Ctrl+Home");
    EXPECT_EQ(combo_name(kAlt, 0x6B, false), "Alt+NumpadAdd");
}

}  // namespace
}  // namespace mv_core::steps
