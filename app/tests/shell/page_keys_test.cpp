/*
 * Checks how Windows key strokes become what a web page expects: DOM key names, codes and
 * locations, a modifier mask, clipboard shortcuts and UTF-8 text. The functions under test are
 * called directly with plain values, so no window or keyboard is needed. Tables cover the key
 * names and the shortcuts, with a trace that names the failing row, while the mask and the encoder
 * are checked value by value.
 */
#include "app/src/shell/page_keys.h"

#include <gtest/gtest.h>

#include "app/src/shell/page_input.h"

namespace mirvane_lib::shell {
namespace {

// The key follows the typed character or the virtual key, and the code follows the physical
// position. On a German layout the key typing z has virtual key 0x5A but scan code 0x15, so it
// gives "z" with "KeyY". Without a character, as with Ctrl+a, the name falls back to the virtual
// key and comes out in lower case.
TEST(PageKeys, NamesKeysByWhatTheyTypeAndWhereTheySit) {
    const struct {
        const char* what;
        // In order: virtual key, scan code, extended flag, character typed, dead key flag. Rows
        // leave out trailing values that keep their defaults. The extended flag separates keys
        // that share a scan code: 0x47 is Home when extended and Numpad7 when not, and 0x1C is
        // NumpadEnter or Enter. The two Shift keys differ by scan code instead, 0x2A against 0x36.
        KeyStroke stroke;
        const char* key;
        // With scan code 0 the position has to come from the virtual key: 0x63 still gives Numpad3
        // and 0xA3 ControlRight. Where that fails too, as for 0xFF, the code is empty and the key
        // is "Unidentified".
        const char* code;
        // DOM key locations: 0 standard, 1 left, 2 right, 3 numeric keypad. A keypad key keeps 3
        // with Num Lock off, when its key is "Home" and no longer "7".
        int location;
    } cases[] = {
        // Letters and digits: the key is the character typed, Shift included.
        {"a", {0x41, 0x1E, false, U'a'}, "a", "KeyA", 0},
        {"Shift+a", {0x41, 0x1E, false, U'A'}, "A", "KeyA", 0},
        {"Ctrl+a types nothing", {0x41, 0x1E, false, 0}, "a", "KeyA", 0},
        {"z on a German layout", {0x5A, 0x15, false, U'z'}, "z", "KeyY", 0},
        {"1", {0x31, 0x02, false, U'1'}, "1", "Digit1", 0},
        {"Shift+1", {0x31, 0x02, false, U'!'}, "!", "Digit1", 0},
        {"0", {0x30, 0x0B, false, U'0'}, "0", "Digit0", 0},
        {"space", {0x20, 0x39, false, U' '}, " ", "Space", 0},
        {"e acute", {0x32, 0x03, false, U'\u00e9'}, "\u00e9", "Digit2", 0},
        {"dead circumflex", {0xDD, 0x1A, false, 0, true}, "Dead", "BracketLeft", 0},
        // Function keys.
        {"F1", {0x70, 0x3B, false}, "F1", "F1", 0},
        {"F10", {0x79, 0x44, false}, "F10", "F10", 0},
        {"F12", {0x7B, 0x58, false}, "F12", "F12", 0},
        {"F13", {0x7C, 0x64, false}, "F13", "F13", 0},
        {"F24", {0x87, 0x76, false}, "F24", "F24", 0},
        {"F24 without a scan code", {0x87, 0, false}, "F24", "F24", 0},
        // Navigation: the extended keys.
        {"left", {0x25, 0x4B, true}, "ArrowLeft", "ArrowLeft", 0},
        {"up", {0x26, 0x48, true}, "ArrowUp", "ArrowUp", 0},
        {"right", {0x27, 0x4D, true}, "ArrowRight", "ArrowRight", 0},
        {"down", {0x28, 0x50, true}, "ArrowDown", "ArrowDown", 0},
        {"home", {0x24, 0x47, true}, "Home", "Home", 0},
        {"end", {0x23, 0x4F, true}, "End", "End", 0},
        {"page up", {0x21, 0x49, true}, "PageUp", "PageUp", 0},
        {"page down", {0x22, 0x51, true}, "PageDown", "PageDown", 0},
        {"insert", {0x2D, 0x52, true}, "Insert", "Insert", 0},
        {"delete", {0x2E, 0x53, true, 0x7F}, "Delete", "Delete", 0},
        // Keys that type control characters are named.
        {"enter", {0x0D, 0x1C, false, U'\r'}, "Enter", "Enter", 0},
        {"tab", {0x09, 0x0F, false, U'\t'}, "Tab", "Tab", 0},
        {"escape", {0x1B, 0x01, false, 0x1B}, "Escape", "Escape", 0},
        {"backspace", {0x08, 0x0E, false, 0x08}, "Backspace", "Backspace", 0},
        // The numeric keypad, with Num Lock on and off.
        {"numpad 7, Num Lock on", {0x67, 0x47, false, U'7'}, "7", "Numpad7", 3},
        {"numpad 7, Num Lock off", {0x24, 0x47, false}, "Home", "Numpad7", 3},
        {"numpad 0, Num Lock off", {0x2D, 0x52, false}, "Insert", "Numpad0", 3},
        {"numpad 5, Num Lock off", {0x0C, 0x4C, false}, "Clear", "Numpad5", 3},
        {"numpad decimal", {0x6E, 0x53, false, U'.'}, ".", "NumpadDecimal", 3},
        {"numpad enter", {0x0D, 0x1C, true, U'\r'}, "Enter", "NumpadEnter", 3},
        {"numpad divide", {0x6F, 0x35, true, U'/'}, "/", "NumpadDivide", 3},
        {"numpad multiply", {0x6A, 0x37, false, U'*'}, "*", "NumpadMultiply", 3},
        {"numpad 3 without a scan code", {0x63, 0, false}, "3", "Numpad3", 3},
        {"num lock", {0x90, 0x45, true}, "NumLock", "NumLock", 0},
        {"pause", {0x13, 0x45, false}, "Pause", "Pause", 0},
        // Modifiers: left and right apart.
        {"left shift", {0x10, 0x2A, false}, "Shift", "ShiftLeft", 1},
        {"right shift", {0x10, 0x36, false}, "Shift", "ShiftRight", 2},
        {"left ctrl", {0x11, 0x1D, false}, "Control", "ControlLeft", 1},
        {"right ctrl", {0x11, 0x1D, true}, "Control", "ControlRight", 2},
        {"left alt", {0x12, 0x38, false}, "Alt", "AltLeft", 1},
        {"right alt", {0x12, 0x38, true}, "Alt", "AltRight", 2},
        {"left windows", {0x5B, 0x5B, true}, "Meta", "MetaLeft", 1},
        {"right ctrl without a scan code", {0xA3, 0, false}, "Control", "ControlRight", 2},
        {"context menu", {0x5D, 0x5D, true}, "ContextMenu", "ContextMenu", 0},
        // Punctuation keys, by what they type.
        {"semicolon", {0xBA, 0x27, false, U';'}, ";", "Semicolon", 0},
        {"colon", {0xBA, 0x27, false, U':'}, ":", "Semicolon", 0},
        {"equals", {0xBB, 0x0D, false, U'='}, "=", "Equal", 0},
        {"comma", {0xBC, 0x33, false, U','}, ",", "Comma", 0},
        {"minus", {0xBD, 0x0C, false, U'-'}, "-", "Minus", 0},
        {"underscore", {0xBD, 0x0C, false, U'_'}, "_", "Minus", 0},
        {"period", {0xBE, 0x34, false, U'.'}, ".", "Period", 0},
        {"slash", {0xBF, 0x35, false, U'/'}, "/", "Slash", 0},
        {"backquote", {0xC0, 0x29, false, U'`'}, "`", "Backquote", 0},
        {"bracket left", {0xDB, 0x1A, false, U'['}, "[", "BracketLeft", 0},
        {"backslash", {0xDC, 0x2B, false, U'\\'}, "\\", "Backslash", 0},
        {"bracket right", {0xDD, 0x1B, false, U']'}, "]", "BracketRight", 0},
        {"quote", {0xDE, 0x28, false, U'\''}, "'", "Quote", 0},
        {"intl backslash", {0xE2, 0x56, false, U'<'}, "<", "IntlBackslash", 0},
        {"comma without a character", {0xBC, 0x33, false}, ",", "Comma", 0},
        {"an unknown key", {0xFF, 0, false}, "Unidentified", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DomKey key = dom_key(c.stroke);
        EXPECT_EQ(key.key, c.key);
        EXPECT_EQ(key.code, c.code);
        EXPECT_EQ(key.location, c.location);
    }
}

// The arguments are Alt, Ctrl, Meta and Shift in that order, each with its own bit. Four bools are
// easy to swap at a call, so each is set alone first.
TEST(PageKeys, BuildsTheModifierMaskOfTheDevToolsProtocol) {
    EXPECT_EQ(modifier_mask(false, false, false, false), 0);
    EXPECT_EQ(modifier_mask(true, false, false, false), 1);
    EXPECT_EQ(modifier_mask(false, true, false, false), 2);
    EXPECT_EQ(modifier_mask(false, false, true, false), 4);
    EXPECT_EQ(modifier_mask(false, false, false, true), 8);
    // All four bits together: 1 + 2 + 4 + 8 = 15, so none overlaps another.
    EXPECT_EQ(modifier_mask(true, true, true, true), 15);
}

// A shortcut needs exactly its own modifiers, so an extra Shift turns Ctrl+C into an ordinary key.
// Insert and Delete depend wholly on the modifier: Ctrl+Insert copies, Shift+Insert pastes, and
// Insert alone is None. The None rows matter as much as the others, since they keep keys such as
// Ctrl+A and Ctrl+Z for the page.
TEST(PageKeys, PicksOutOnlyTheClipboardShortcuts) {
    // Windows virtual keys for letters equal the upper-case ASCII codes, so 0x43 is C whether or
    // not Shift is held.
    constexpr unsigned kC = 0x43, kV = 0x56, kX = 0x58, kA = 0x41, kZ = 0x5A;
    constexpr unsigned kInsert = 0x2D, kDelete = 0x2E;
    // Windows reports AltGr as Ctrl and Alt together, so the row with both bits stands for typing
    // a character on layouts that use AltGr.
    const int ctrl = kModifierCtrl, shift = kModifierShift, alt = kModifierAlt;
    const struct {
        const char* what;
        unsigned virtual_key;
        int modifiers;
        ClipboardShortcut shortcut;
    } cases[] = {
        {"Ctrl+C", kC, ctrl, ClipboardShortcut::Copy},
        {"Ctrl+Insert", kInsert, ctrl, ClipboardShortcut::Copy},
        {"Ctrl+X", kX, ctrl, ClipboardShortcut::Cut},
        {"Shift+Delete", kDelete, shift, ClipboardShortcut::Cut},
        {"Ctrl+V", kV, ctrl, ClipboardShortcut::Paste},
        {"Shift+Insert", kInsert, shift, ClipboardShortcut::Paste},
        {"C", kC, 0, ClipboardShortcut::None},
        {"Shift+C", kC, shift, ClipboardShortcut::None},
        {"AltGr+C types a character", kC, ctrl | alt, ClipboardShortcut::None},
        {"Ctrl+Shift+C", kC, ctrl | shift, ClipboardShortcut::None},
        {"Ctrl+A goes to the page", kA, ctrl, ClipboardShortcut::None},
        {"Ctrl+Z goes to the page", kZ, ctrl, ClipboardShortcut::None},
        {"Delete", kDelete, 0, ClipboardShortcut::None},
        {"Insert", kInsert, 0, ClipboardShortcut::None},
        {"Ctrl+Delete", kDelete, ctrl, ClipboardShortcut::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(clipboard_shortcut(c.virtual_key, c.modifiers), c.shortcut);
    }
}

// The values sit on both sides of the points where UTF-8 grows by a byte: one byte up to 0x7F, two
// up to 0x7FF, three up to 0xFFFF, then four. An off-by-one in a range check would show at one of
// these edges.
TEST(PageKeys, EncodesWholeCodePointsAndRefusesSurrogates) {
    EXPECT_EQ(utf8_of(U'a'), "a");
    EXPECT_EQ(utf8_of(0x7F), "\x7F");
    // Two bytes: 0xE9 splits into 00011 and 101001, giving C3 A9.
    EXPECT_EQ(utf8_of(0xE9), "\u00e9");
    EXPECT_EQ(utf8_of(0x7FF), "\u07ff");
    EXPECT_EQ(utf8_of(0x800), "\u0800");
    EXPECT_EQ(utf8_of(0x20AC), "\u20ac");
    EXPECT_EQ(utf8_of(0xFFFF), "\uffff");
    // The first value here that needs four bytes: F0 9F 98 80. It arrives as one whole code point,
    // not as a UTF-16 pair.
    EXPECT_EQ(utf8_of(0x1F600), "\U0001F600");
    EXPECT_EQ(utf8_of(0x10FFFF), "\U0010FFFF");
    // The first and last surrogates, 0xD800 and 0xDFFF, are no characters by themselves, so the
    // result is an empty string and not malformed UTF-8.
    EXPECT_EQ(utf8_of(0xD800), "");
    EXPECT_EQ(utf8_of(0xDFFF), "");
    // One past the last Unicode code point, 0x10FFFF, which is still encoded above.
    EXPECT_EQ(utf8_of(0x110000), "");
}

}  // namespace
}  // namespace mirvane_lib::shell
