/*
 * Names the key codes that the hot-key tables map to and from text. The digits, letters, numpad
 * digits and function keys form unbroken ranges, and names.cpp relies on that when it adds an
 * offset to the first code of a range or tests a code against both ends.
 */
#pragma once

#include <cstdint>

namespace mv_core::hotkey {

// Windows virtual-key codes, spelled out so that portable code needs no
// <windows.h>; each equals the VK_ constant of the same key.
inline constexpr std::uint32_t kVkBackspace = 0x08;
inline constexpr std::uint32_t kVkTab = 0x09;
// Windows gives this code to the main Enter key and to the one on the numpad.
inline constexpr std::uint32_t kVkEnter = 0x0D;
inline constexpr std::uint32_t kVkPause = 0x13;
inline constexpr std::uint32_t kVkEscape = 0x1B;
inline constexpr std::uint32_t kVkSpace = 0x20;
inline constexpr std::uint32_t kVkPageUp = 0x21;
inline constexpr std::uint32_t kVkPageDown = 0x22;
inline constexpr std::uint32_t kVkEnd = 0x23;
inline constexpr std::uint32_t kVkHome = 0x24;
inline constexpr std::uint32_t kVkLeft = 0x25;
inline constexpr std::uint32_t kVkUp = 0x26;
inline constexpr std::uint32_t kVkRight = 0x27;
inline constexpr std::uint32_t kVkDown = 0x28;
inline constexpr std::uint32_t kVkPrintScreen = 0x2C;  // VK_SNAPSHOT
inline constexpr std::uint32_t kVkInsert = 0x2D;
inline constexpr std::uint32_t kVkDelete = 0x2E;
inline constexpr std::uint32_t kVkDigit0 = 0x30;  // to 0x39
inline constexpr std::uint32_t kVkDigit9 = 0x39;
// The upper-case ASCII codes. A lower-case letter must be converted first: 'a' is 0x61, which as a
// key code is Numpad1.
inline constexpr std::uint32_t kVkA = 0x41;  // to 0x5A
inline constexpr std::uint32_t kVkZ = 0x5A;
// Sent while Num Lock is on; with it off, these keys send navigation codes such as kVkHome.
inline constexpr std::uint32_t kVkNumpad0 = 0x60;  // to 0x69
inline constexpr std::uint32_t kVkNumpad9 = 0x69;
inline constexpr std::uint32_t kVkNumpadMultiply = 0x6A;
inline constexpr std::uint32_t kVkNumpadAdd = 0x6B;
// 0x6C is skipped, so the numpad operators are no unbroken range.
inline constexpr std::uint32_t kVkNumpadSubtract = 0x6D;
inline constexpr std::uint32_t kVkNumpadDecimal = 0x6E;
inline constexpr std::uint32_t kVkNumpadDivide = 0x6F;
inline constexpr std::uint32_t kVkF1 = 0x70;  // to 0x87
inline constexpr std::uint32_t kVkF24 = 0x87;
inline constexpr std::uint32_t kVkScrollLock = 0x91;
// The VK_OEM_ keys with a number are named after the US layout; other layouts may put other
// characters on them.
inline constexpr std::uint32_t kVkSemicolon = 0xBA;  // VK_OEM_1
inline constexpr std::uint32_t kVkEqual = 0xBB;      // VK_OEM_PLUS
inline constexpr std::uint32_t kVkComma = 0xBC;
inline constexpr std::uint32_t kVkMinus = 0xBD;
inline constexpr std::uint32_t kVkPeriod = 0xBE;
inline constexpr std::uint32_t kVkSlash = 0xBF;         // VK_OEM_2
inline constexpr std::uint32_t kVkBackquote = 0xC0;     // VK_OEM_3
inline constexpr std::uint32_t kVkBracketLeft = 0xDB;   // VK_OEM_4
inline constexpr std::uint32_t kVkBackslash = 0xDC;     // VK_OEM_5
inline constexpr std::uint32_t kVkBracketRight = 0xDD;  // VK_OEM_6
inline constexpr std::uint32_t kVkQuote = 0xDE;         // VK_OEM_7

}  // namespace mv_core::hotkey
