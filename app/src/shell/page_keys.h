#pragma once

#include <string>

namespace mirvane_lib::shell {

// One key press or release as Windows reports it.
struct KeyStroke {
    unsigned virtual_key = 0;
    unsigned scan_code = 0;  // set 1, without the 0xE0 prefix
    bool extended = false;   // the prefix was there
    // What the key types with the current Shift, AltGr and Caps Lock but
    // without Ctrl; 0 when it types nothing.
    char32_t character = 0;
    bool dead = false;  // a dead key, which types with the next one
};

// The key as a page sees it: DOM `key` and `code` values and the location
// (0 standard, 1 left, 2 right, 3 numeric keypad).
struct DomKey {
    std::string key;
    std::string code;
    int location = 0;
};

DomKey dom_key(const KeyStroke& stroke);

// The page's modifier mask (PageModifier bits).
int modifier_mask(bool alt, bool ctrl, bool meta, bool shift);

// The shortcuts the frame carries out against the system clipboard instead
// of passing them to the page as keys.
enum class ClipboardShortcut { None, Copy, Cut, Paste };
ClipboardShortcut clipboard_shortcut(unsigned virtual_key, int modifiers);

// UTF-8 of one code point; empty for a surrogate or anything above U+10FFFF.
std::string utf8_of(char32_t code_point);

}  // namespace mirvane_lib::shell
