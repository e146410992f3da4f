/*
 * Turns Windows key strokes into the DOM key, code and location values a page expects, and
 * recognises clipboard shortcuts. dom_key works out the code first, from the scan code or else the
 * virtual key, then the key from the typed character or else the virtual key, and last the
 * location from the finished code. Both fallbacks compute letters, digits, keypad digits and F
 * keys by offset and look up the rest in kVirtualKeys. The functions keep no state between calls.
 */
#include "app/src/shell/page_keys.h"

#include <string_view>

#include "app/src/shell/page_input.h"

namespace mirvane_lib::shell {
namespace {

// Windows virtual-key codes (kept here: this file is portable).
constexpr unsigned kVkInsert = 0x2D;
constexpr unsigned kVkDelete = 0x2E;
// A letter's virtual-key code is its upper-case ASCII value: 0x43 is 'C'.
constexpr unsigned kVkC = 0x43;
constexpr unsigned kVkV = 0x56;
constexpr unsigned kVkX = 0x58;
// The ten keypad digits run from here to 0x69, and F1 to F24 from 0x70 to 0x87, without gaps,
// which the offset arithmetic below relies on.
constexpr unsigned kVkNumpad0 = 0x60;
constexpr unsigned kVkF1 = 0x70;
constexpr unsigned kVkF24 = 0x87;

// The scan code alone does not identify a key: 0x1C is Enter, but NumpadEnter when extended, so
// both fields must match.
struct ScanName {
    unsigned scan;
    bool extended;
    std::string_view code;
};

// Physical keys by scan code, as on a US keyboard (DOM codes name places,
// not what the layout prints on them).
constexpr ScanName kScanCodes[] = {
    {0x01, false, "Escape"},
    {0x02, false, "Digit1"},
    {0x03, false, "Digit2"},
    {0x04, false, "Digit3"},
    {0x05, false, "Digit4"},
    {0x06, false, "Digit5"},
    {0x07, false, "Digit6"},
    {0x08, false, "Digit7"},
    {0x09, false, "Digit8"},
    {0x0A, false, "Digit9"},
    {0x0B, false, "Digit0"},
    {0x0C, false, "Minus"},
    {0x0D, false, "Equal"},
    {0x0E, false, "Backspace"},
    {0x0F, false, "Tab"},
    {0x10, false, "KeyQ"},
    {0x11, false, "KeyW"},
    {0x12, false, "KeyE"},
    {0x13, false, "KeyR"},
    {0x14, false, "KeyT"},
    {0x15, false, "KeyY"},
    {0x16, false, "KeyU"},
    {0x17, false, "KeyI"},
    {0x18, false, "KeyO"},
    {0x19, false, "KeyP"},
    {0x1A, false, "BracketLeft"},
    {0x1B, false, "BracketRight"},
    {0x1C, false, "Enter"},
    {0x1C, true, "NumpadEnter"},
    {0x1D, false, "ControlLeft"},
    {0x1D, true, "ControlRight"},
    {0x1E, false, "KeyA"},
    {0x1F, false, "KeyS"},
    {0x20, false, "KeyD"},
    {0x21, false, "KeyF"},
    {0x22, false, "KeyG"},
    {0x23, false, "KeyH"},
    {0x24, false, "KeyJ"},
    {0x25, false, "KeyK"},
    {0x26, false, "KeyL"},
    {0x27, false, "Semicolon"},
    {0x28, false, "Quote"},
    {0x29, false, "Backquote"},
    {0x2A, false, "ShiftLeft"},
    {0x2B, false, "Backslash"},
    {0x2C, false, "KeyZ"},
    {0x2D, false, "KeyX"},
    {0x2E, false, "KeyC"},
    {0x2F, false, "KeyV"},
    {0x30, false, "KeyB"},
    {0x31, false, "KeyN"},
    {0x32, false, "KeyM"},
    {0x33, false, "Comma"},
    {0x34, false, "Period"},
    {0x35, false, "Slash"},
    {0x35, true, "NumpadDivide"},
    {0x36, false, "ShiftRight"},
    {0x37, false, "NumpadMultiply"},
    {0x37, true, "PrintScreen"},
    {0x38, false, "AltLeft"},
    {0x38, true, "AltRight"},
    {0x39, false, "Space"},
    {0x3A, false, "CapsLock"},
    {0x3B, false, "F1"},
    {0x3C, false, "F2"},
    {0x3D, false, "F3"},
    {0x3E, false, "F4"},
    {0x3F, false, "F5"},
    {0x40, false, "F6"},
    {0x41, false, "F7"},
    {0x42, false, "F8"},
    {0x43, false, "F9"},
    {0x44, false, "F10"},
    {0x45, false, "Pause"},
    {0x45, true, "NumLock"},
    {0x46, false, "ScrollLock"},
    {0x47, false, "Numpad7"},
    {0x47, true, "Home"},
    {0x48, false, "Numpad8"},
    {0x48, true, "ArrowUp"},
    {0x49, false, "Numpad9"},
    {0x49, true, "PageUp"},
    {0x4A, false, "NumpadSubtract"},
    {0x4B, false, "Numpad4"},
    {0x4B, true, "ArrowLeft"},
    {0x4C, false, "Numpad5"},
    {0x4D, false, "Numpad6"},
    {0x4D, true, "ArrowRight"},
    {0x4E, false, "NumpadAdd"},
    {0x4F, false, "Numpad1"},
    {0x4F, true, "End"},
    {0x50, false, "Numpad2"},
    {0x50, true, "ArrowDown"},
    {0x51, false, "Numpad3"},
    {0x51, true, "PageDown"},
    {0x52, false, "Numpad0"},
    {0x52, true, "Insert"},
    {0x53, false, "NumpadDecimal"},
    {0x53, true, "Delete"},
    {0x56, false, "IntlBackslash"},
    {0x57, false, "F11"},
    {0x58, false, "F12"},
    {0x5B, true, "MetaLeft"},
    {0x5C, true, "MetaRight"},
    {0x5D, true, "ContextMenu"},
    {0x64, false, "F13"},
    {0x65, false, "F14"},
    {0x66, false, "F15"},
    {0x67, false, "F16"},
    {0x68, false, "F17"},
    {0x69, false, "F18"},
    {0x6A, false, "F19"},
    {0x6B, false, "F20"},
    {0x6C, false, "F21"},
    {0x6D, false, "F22"},
    {0x6E, false, "F23"},
    {0x76, false, "F24"},
};

struct VkName {
    unsigned virtual_key;
    std::string_view key;   // for keys that type nothing
    std::string_view code;  // when the scan code is missing or unknown
};

// Letters, digits, keypad digits and F keys have no rows because code_of and key_of handle them
// before looking here. The codes that do not tell the side, such as 0x10 for Shift, name the left
// key. An empty code means the page gets no code unless the scan code supplies one.
constexpr VkName kVirtualKeys[] = {
    {0x08, "Backspace", "Backspace"},
    {0x09, "Tab", "Tab"},
    {0x0C, "Clear", "Numpad5"},
    {0x0D, "Enter", "Enter"},
    {0x10, "Shift", "ShiftLeft"},
    {0x11, "Control", "ControlLeft"},
    {0x12, "Alt", "AltLeft"},
    {0x13, "Pause", "Pause"},
    {0x14, "CapsLock", "CapsLock"},
    {0x15, "KanaMode", ""},
    {0x19, "KanjiMode", ""},
    {0x1B, "Escape", "Escape"},
    {0x1C, "Convert", "Convert"},
    {0x1D, "NonConvert", "NonConvert"},
    {0x20, " ", "Space"},
    {0x21, "PageUp", "PageUp"},
    {0x22, "PageDown", "PageDown"},
    {0x23, "End", "End"},
    {0x24, "Home", "Home"},
    {0x25, "ArrowLeft", "ArrowLeft"},
    {0x26, "ArrowUp", "ArrowUp"},
    {0x27, "ArrowRight", "ArrowRight"},
    {0x28, "ArrowDown", "ArrowDown"},
    {0x29, "Select", "Select"},
    {0x2B, "Execute", ""},
    {0x2C, "PrintScreen", "PrintScreen"},
    {0x2D, "Insert", "Insert"},
    {0x2E, "Delete", "Delete"},
    {0x2F, "Help", "Help"},
    {0x5B, "Meta", "MetaLeft"},
    {0x5C, "Meta", "MetaRight"},
    {0x5D, "ContextMenu", "ContextMenu"},
    {0x5F, "Standby", "Sleep"},
    {0x6A, "*", "NumpadMultiply"},
    {0x6B, "+", "NumpadAdd"},
    {0x6D, "-", "NumpadSubtract"},
    {0x6E, ".", "NumpadDecimal"},
    {0x6F, "/", "NumpadDivide"},
    {0x90, "NumLock", "NumLock"},
    {0x91, "ScrollLock", "ScrollLock"},
    {0xA0, "Shift", "ShiftLeft"},
    {0xA1, "Shift", "ShiftRight"},
    {0xA2, "Control", "ControlLeft"},
    {0xA3, "Control", "ControlRight"},
    {0xA4, "Alt", "AltLeft"},
    {0xA5, "Alt", "AltRight"},
    {0xAD, "AudioVolumeMute", "AudioVolumeMute"},
    {0xAE, "AudioVolumeDown", "AudioVolumeDown"},
    {0xAF, "AudioVolumeUp", "AudioVolumeUp"},
    {0xB0, "MediaTrackNext", "MediaTrackNext"},
    {0xB1, "MediaTrackPrevious", "MediaTrackPrevious"},
    {0xB2, "MediaStop", "MediaStop"},
    {0xB3, "MediaPlayPause", "MediaPlayPause"},
    {0xBA, ";", "Semicolon"},
    {0xBB, "=", "Equal"},
    {0xBC, ",", "Comma"},
    {0xBD, "-", "Minus"},
    {0xBE, ".", "Period"},
    {0xBF, "/", "Slash"},
    {0xC0, "`", "Backquote"},
    {0xDB, "[", "BracketLeft"},
    {0xDC, "\\", "Backslash"},
    {0xDD, "]", "BracketRight"},
    {0xDE, "'", "Quote"},
    {0xE2, "\\", "IntlBackslash"},
    {0xE5, "Process", ""},
};

const VkName* find_virtual_key(unsigned virtual_key) {
    for (const VkName& entry : kVirtualKeys) {
        if (entry.virtual_key == virtual_key) return &entry;
    }
    return nullptr;
}

// The scan code goes first because it tells where the key sits whatever the layout. On a French
// keyboard scan code 0x10 gives "KeyQ" although the virtual key is 'A'; only with a zero or
// unlisted scan code does the virtual key decide, and then the result follows the layout.
std::string code_of(const KeyStroke& stroke) {
    if (stroke.scan_code != 0) {
        for (const ScanName& entry : kScanCodes) {
            if (entry.scan == stroke.scan_code && entry.extended == stroke.extended) {
                return std::string(entry.code);
            }
        }
    }
    const unsigned vk = stroke.virtual_key;
    if (vk >= '0' && vk <= '9') return "Digit" + std::string(1, char(vk));
    if (vk >= 'A' && vk <= 'Z') return "Key" + std::string(1, char(vk));
    if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9) {
        // 0x65 is 5 past kVkNumpad0, which gives "Numpad5".
        return "Numpad" + std::string(1, char('0' + vk - kVkNumpad0));
    }
    // The added 1 is there because names start at F1: 0x7B - 0x70 + 1 = 12 gives "F12".
    if (vk >= kVkF1 && vk <= kVkF24) return "F" + std::to_string(vk - kVkF1 + 1);
    const VkName* named = find_virtual_key(vk);
    return named ? std::string(named->code) : std::string();
}

// Tries the dead-key flag, then the typed character, then the virtual key. The character carries
// the layout and Shift, so it must come before the virtual key, which would give "a" for a typed
// "A".
std::string key_of(const KeyStroke& stroke) {
    if (stroke.dead) return "Dead";
    // 0, for a key that types nothing, is below 0x20 as well and so goes on to the virtual key.
    const char32_t c = stroke.character;
    // Control characters (Enter, Tab, Escape, Backspace) are named keys.
    if (c >= 0x20 && c != 0x7F) {
        // Empty for a surrogate or a value above U+10FFFF; the virtual key then names the key.
        std::string typed = utf8_of(c);
        if (!typed.empty()) return typed;
    }
    const unsigned vk = stroke.virtual_key;
    if (vk >= '0' && vk <= '9') return std::string(1, char(vk));
    // Without a character there is no Shift state to go by, so letters come out in lower case:
    // 0x51 - 0x41 + 0x61 = 0x71, "q".
    if (vk >= 'A' && vk <= 'Z') return std::string(1, char(vk - 'A' + 'a'));
    if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9)
        return std::string(1, char('0' + vk - kVkNumpad0));
    if (vk >= kVkF1 && vk <= kVkF24) return "F" + std::to_string(vk - kVkF1 + 1);
    const VkName* named = find_virtual_key(vk);
    // An unknown key still gets a name here, while code_of returns an empty string for it.
    return named ? std::string(named->key) : std::string("Unidentified");
}

bool ends_with(std::string_view text, std::string_view end) {
    // The size test must come first: with a shorter text the subtraction would wrap round and
    // substr would throw.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Goes by the code, not the key, because the key is "Shift" for both Shift keys and "Enter" for
// both Enter keys. "NumLock" does not start with "Numpad" and stays at 0.
int location_of(std::string_view code) {
    if (code.substr(0, 6) == "Numpad") return 3;
    // The ending alone would not do: ArrowLeft and BracketRight end in a side too but are standard
    // keys with location 0.
    const bool modifier = code.substr(0, 5) == "Shift" || code.substr(0, 7) == "Control" ||
                          code.substr(0, 3) == "Alt" || code.substr(0, 4) == "Meta";
    if (!modifier) return 0;
    if (ends_with(code, "Left")) return 1;
    if (ends_with(code, "Right")) return 2;
    return 0;
}

}  // namespace

// For the keypad's Enter, scan code 0x1C with the extended flag gives the code "NumpadEnter"; its
// carriage return is a control character, so virtual key 0x0D gives the key "Enter"; the code's
// prefix then gives location 3.
DomKey dom_key(const KeyStroke& stroke) {
    DomKey key;
    key.code = code_of(stroke);
    key.key = key_of(stroke);
    key.location = location_of(key.code);
    return key;
}

// Each flag has its own bit, so Ctrl with Shift gives 2 | 8 = 10.
int modifier_mask(bool alt, bool ctrl, bool meta, bool shift) {
    return (alt ? kModifierAlt : 0) | (ctrl ? kModifierCtrl : 0) | (meta ? kModifierMeta : 0) |
           (shift ? kModifierShift : 0);
}

// Compares the whole mask for equality, so Ctrl+Shift+C, with mask 10, is None and can reach the
// page as a key. Insert appears under both modifiers: Ctrl+Insert copies and Shift+Insert pastes.
ClipboardShortcut clipboard_shortcut(unsigned virtual_key, int modifiers) {
    // Exactly these modifiers: Ctrl+Alt is AltGr, which types characters.
    if (modifiers == kModifierCtrl) {
        if (virtual_key == kVkC || virtual_key == kVkInsert) return ClipboardShortcut::Copy;
        if (virtual_key == kVkX) return ClipboardShortcut::Cut;
        if (virtual_key == kVkV) return ClipboardShortcut::Paste;
    }
    if (modifiers == kModifierShift) {
        if (virtual_key == kVkInsert) return ClipboardShortcut::Paste;
        if (virtual_key == kVkDelete) return ClipboardShortcut::Cut;
    }
    return ClipboardShortcut::None;
}

// The branches pick the length by range: the first byte holds the top bits and each later byte six
// more under 0x80. U+20AC takes three bytes: 0xE0 | 0x2, 0x80 | 0x02 and 0x80 | 0x2C, that is E2
// 82 AC.
std::string utf8_of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        // A zero gives a string of one NUL byte, not an empty one; key_of filters it out before
        // calling.
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Surrogates are halves of UTF-16 pairs, not characters, and have no valid UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF) return {};
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        // U+1F600 becomes F0 9F 98 80.
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    // Still empty when the value was above U+10FFFF, as no branch took it.
    return out;
}

}  // namespace mirvane_lib::shell
