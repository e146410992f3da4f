/*
 * Translates between the texts of keys and their numeric codes by scanning small constant tables
 * and, for regular families such as letters and function keys, by arithmetic on the first code of
 * the range. Modifier words, aliases and key names are separate lookups: code_of_key_name does not
 * consult the aliases, so "esc" must first go through name_of_alias to become "Escape".
 * key_name_of_code runs the other way, and code_of_key_name reads its results back, except for the
 * VK0x form. No call leaves state behind.
 */
#include "mv-core/src/hotkey/names.h"

#include <cstdio>

#include "mv-core/src/hotkey/key.h"
#include "mv-core/src/hotkey/virtual_keys.h"
#include "mv-core/src/text/ascii.h"

namespace mv_core::hotkey {

namespace {

// One table serves both directions, so an entry added here is read and written alike. With two
// entries for one code, key_name_of_code would write the first.
struct NamedKey {
    std::string_view name;
    std::uint32_t code;
};

// Spelled as the canonical text writes them.
constexpr NamedKey kNamedKeys[] = {
    {"PrintScreen", kVkPrintScreen},
    {"Pause", kVkPause},
    {"ScrollLock", kVkScrollLock},
    {"Insert", kVkInsert},
    {"Delete", kVkDelete},
    {"Home", kVkHome},
    {"End", kVkEnd},
    {"PageUp", kVkPageUp},
    {"PageDown", kVkPageDown},
    {"Space", kVkSpace},
    {"Tab", kVkTab},
    {"Enter", kVkEnter},
    {"Backspace", kVkBackspace},
    {"Escape", kVkEscape},
    {"Up", kVkUp},
    {"Down", kVkDown},
    {"Left", kVkLeft},
    {"Right", kVkRight},
    {"Backquote", kVkBackquote},
    {"Minus", kVkMinus},
    {"Equal", kVkEqual},
    {"BracketLeft", kVkBracketLeft},
    {"BracketRight", kVkBracketRight},
    {"Backslash", kVkBackslash},
    {"Semicolon", kVkSemicolon},
    {"Quote", kVkQuote},
    {"Comma", kVkComma},
    {"Period", kVkPeriod},
    {"Slash", kVkSlash},
    {"NumpadMultiply", kVkNumpadMultiply},
    {"NumpadAdd", kVkNumpadAdd},
    {"NumpadSubtract", kVkNumpadSubtract},
    {"NumpadDecimal", kVkNumpadDecimal},
    {"NumpadDivide", kVkNumpadDivide},
};

struct Alias {
    std::string_view alias;
    std::string_view name;
};

// Each target must be spelled as a kNamedKeys entry, or the name that comes out has no code.
constexpr Alias kAliases[] = {
    {"prtsc", "PrintScreen"},    {"prtscn", "PrintScreen"}, {"printscr", "PrintScreen"},
    {"snapshot", "PrintScreen"}, {"del", "Delete"},         {"ins", "Insert"},
    {"esc", "Escape"},           {"return", "Enter"},       {"pgup", "PageUp"},
    {"pgdn", "PageDown"},        {"arrowup", "Up"},         {"arrowdown", "Down"},
    {"arrowleft", "Left"},       {"arrowright", "Right"},
};

struct ModifierWord {
    std::string_view word;
    std::uint32_t bit;
};

constexpr ModifierWord kModifierWords[] = {
    {"ctrl", kModCtrl}, {"control", kModCtrl}, {"alt", kModAlt},   {"shift", kModShift},
    {"win", kModWin},   {"meta", kModWin},     {"super", kModWin},
};

// Plain ASCII ranges, independent of the locale and well defined for negative char values.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A letter or digit alone.
std::optional<std::uint32_t> code_of_character(std::string_view text) {
    // Counts bytes, so a character that UTF-8 encodes in several bytes is refused here.
    if (text.size() != 1) return std::nullopt;
    const char c = text[0];
    if (is_digit(c)) return kVkDigit0 + static_cast<std::uint32_t>(c - '0');
    // Both cases give the same code: 'q' and 'Q' are 0x41 + 16 = 0x51.
    if (is_letter(c)) return kVkA + static_cast<std::uint32_t>(text::to_lower_ascii(c) - 'a');
    return std::nullopt;
}

// A decimal number of one or more digits (leading zeros allowed) up to `max`.
std::optional<std::uint32_t> small_number(std::string_view text, std::uint32_t max) {
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked after each digit, so value never exceeds max before it is multiplied and long
        // input cannot overflow.
        if (value > max) return std::nullopt;
    }
    return value;
}

std::optional<std::uint32_t> code_of_prefixed_character(std::string_view name) {
    for (std::string_view prefix : {std::string_view("Key"), std::string_view("Digit")}) {
        // substr shortens its count to fit, so names shorter than the prefix just compare unequal.
        // The prefix is matched with its exact case.
        if (name.substr(0, prefix.size()) == prefix) {
            if (auto code = code_of_character(name.substr(prefix.size()))) return code;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> code_of_function_key(std::string_view name) {
    // The empty test must come first: name[0] and substr(1) both need at least one character.
    if (name.empty() || (name[0] != 'F' && name[0] != 'f')) return std::nullopt;
    const auto n = small_number(name.substr(1), 24);
    if (!n || *n == 0) return std::nullopt;
    // Counts from the code before F1, since the names start at 1: "F13" gives 0x6F + 13 = 0x7C.
    return kVkF1 - 1 + *n;
}

std::optional<std::uint32_t> code_of_numpad_digit(std::string_view name) {
    constexpr std::string_view kPrefix = "Numpad";
    if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    const auto n = small_number(name.substr(kPrefix.size()), 9);
    if (!n) return std::nullopt;
    return kVkNumpad0 + *n;
}

}  // namespace

std::optional<std::uint32_t> modifier_of_word(std::string_view word) {
    for (const ModifierWord& m : kModifierWords) {
        if (text::equals_ignoring_case(word, m.word)) return m.bit;
    }
    return std::nullopt;
}

// The view returned points into the constant table, so it stays valid after the alias text is
// gone.
std::optional<std::string_view> name_of_alias(std::string_view alias) {
    for (const Alias& a : kAliases) {
        if (text::equals_ignoring_case(alias, a.alias)) return a.name;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> code_of_key_name(std::string_view name) {
    for (const NamedKey& key : kNamedKeys) {
        if (text::equals_ignoring_case(name, key.name)) return key.code;
    }
    // The forms tried from here on overlap neither each other nor the named keys, so their order
    // does not affect the result.
    if (auto code = code_of_character(name)) return code;
    if (auto code = code_of_prefixed_character(name)) return code;
    if (auto code = code_of_function_key(name)) return code;
    return code_of_numpad_digit(name);
}

std::string key_name_of_code(std::uint32_t code) {
    for (const NamedKey& key : kNamedKeys) {
        if (key.code == code) return std::string(key.name);
    }
    if ((code >= kVkA && code <= kVkZ) || (code >= kVkDigit0 && code <= kVkDigit9)) {
        // Digit and letter codes equal the ASCII codes of '0' to '9' and 'A' to 'Z', so the code
        // is the character itself.
        return std::string(1, static_cast<char>(code));
    }
    if (code >= kVkF1 && code <= kVkF24) return "F" + std::to_string(code - (kVkF1 - 1));
    if (code >= kVkNumpad0 && code <= kVkNumpad9)
        return "Numpad" + std::to_string(code - kVkNumpad0);
    // Room for the longest result: four characters, eight hexadecimal digits and the final zero
    // make 13.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "VK0x%02X", static_cast<unsigned>(code));
    return buffer;
}

}  // namespace mv_core::hotkey
