/*
 * Compares the portable hotkey constants with the macros of windows.h at compile time, so a wrong
 * value stops the build. The one test then parses a hotkey text at run time and checks the result
 * against the same macros. Together they tie the parser's output to the codes Windows uses.
 */
#include "mv-core/src/hotkey/virtual_keys.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "mv-core/src/hotkey/key.h"

namespace mv_core::hotkey {
namespace {

// The portable tables must agree with the system's own constants.
static_assert(kModAlt == MOD_ALT && kModCtrl == MOD_CONTROL && kModShift == MOD_SHIFT &&
              kModWin == MOD_WIN);
static_assert(kVkBackspace == VK_BACK && kVkTab == VK_TAB && kVkEnter == VK_RETURN &&
              kVkPause == VK_PAUSE);
static_assert(kVkEscape == VK_ESCAPE && kVkSpace == VK_SPACE && kVkPageUp == VK_PRIOR &&
              kVkPageDown == VK_NEXT);
static_assert(kVkEnd == VK_END && kVkHome == VK_HOME && kVkLeft == VK_LEFT && kVkUp == VK_UP);
static_assert(kVkRight == VK_RIGHT && kVkDown == VK_DOWN && kVkPrintScreen == VK_SNAPSHOT);
// Only the first and last numpad digit are compared; Windows numbers those between them in one
// run, as it does F1 to F24 below.
static_assert(kVkInsert == VK_INSERT && kVkDelete == VK_DELETE && kVkNumpad0 == VK_NUMPAD0 &&
              kVkNumpad9 == VK_NUMPAD9);
static_assert(kVkNumpadMultiply == VK_MULTIPLY && kVkNumpadAdd == VK_ADD &&
              kVkNumpadSubtract == VK_SUBTRACT);
static_assert(kVkNumpadDecimal == VK_DECIMAL && kVkNumpadDivide == VK_DIVIDE && kVkF1 == VK_F1 &&
              kVkF24 == VK_F24);
static_assert(kVkScrollLock == VK_SCROLL && kVkSemicolon == VK_OEM_1 && kVkEqual == VK_OEM_PLUS);
static_assert(kVkComma == VK_OEM_COMMA && kVkMinus == VK_OEM_MINUS && kVkPeriod == VK_OEM_PERIOD);
static_assert(kVkSlash == VK_OEM_2 && kVkBackquote == VK_OEM_3 && kVkBracketLeft == VK_OEM_4);
static_assert(kVkBackslash == VK_OEM_5 && kVkBracketRight == VK_OEM_6 && kVkQuote == VK_OEM_7);

TEST(VirtualKeys, ParsedKeysMatchTheSystemCodes) {
    auto hotkey = Hotkey::parse("Ctrl+Shift+prtsc");
    ASSERT_TRUE(hotkey);
    // Modifiers are bits joined by or: MOD_CONTROL 2 and MOD_SHIFT 4 give 6.
    EXPECT_EQ(hotkey->modifiers, static_cast<std::uint32_t>(MOD_CONTROL | MOD_SHIFT));
    EXPECT_EQ(hotkey->vk, static_cast<std::uint32_t>(VK_SNAPSHOT));
}

}  // namespace
}  // namespace mv_core::hotkey
