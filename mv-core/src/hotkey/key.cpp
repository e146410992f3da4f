/*
 * Parses hot-key texts such as "Ctrl+Shift+S" into modifier bits and one key code, and writes them
 * back. parse splits at each plus sign, gathers the parts, and lets validate refuse combinations
 * that would take over ordinary typing. Errors from parse quote the text as given, whereas those
 * from validate show the to_text form.
 */
#include "mv-core/src/hotkey/key.h"

#include <optional>
#include <string>

#include "mv-core/src/hotkey/names.h"
#include "mv-core/src/hotkey/virtual_keys.h"
#include "mv-core/src/text/ascii.h"
#include "mv-core/src/text/white_space.h"

namespace mv_core::hotkey {

namespace {

// Keys that type a character: letters, digits, space and punctuation.
bool is_typing_key(std::uint32_t vk) {
    return (vk >= kVkA && vk <= kVkZ) || (vk >= kVkDigit0 && vk <= kVkDigit9) || vk == kVkSpace ||
           (vk >= kVkSemicolon && vk <= kVkBackquote) || (vk >= kVkBracketLeft && vk <= kVkQuote);
}

bool is_editing_key(std::uint32_t vk) {
    return vk == kVkBackspace || vk == kVkTab || vk == kVkEnter || vk == kVkEscape;
}

}  // namespace

Result<Hotkey> Hotkey::parse(std::string_view text) {
    Hotkey hotkey;
    std::optional<std::uint32_t> key;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = text.find('+', start);
        const std::string_view part = text::trim_unicode_space(
            text.substr(start, plus == std::string_view::npos ? plus : plus - start));
        // An empty part comes from "Ctrl+", "Ctrl++A" or a blank text, so the plus character
        // itself cannot be written as a key.
        if (part.empty()) return Error::invalid_hotkey(std::string(text));
        const std::string lowered = text::to_lower_ascii(part);
        // Modifiers may stand in any order, even after the key, and a repeated one sets the same
        // bit again.
        if (const auto bit = modifier_of_word(lowered)) {
            hotkey.modifiers |= *bit;
        } else {
            if (key) return Error::invalid_hotkey(std::string(text) + ": more than one key");
            const auto alias = name_of_alias(lowered);
            // Aliases are looked up in lower case, but a part without an alias is passed on with
            // its original casing.
            key = code_of_key_name(alias ? *alias : part);
            if (!key) {
                return Error::invalid_hotkey(std::string(text) + ": unknown key '" +
                                             std::string(part) + "'");
            }
        }
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    if (!key) return Error::invalid_hotkey(std::string(text) + ": missing key");
    hotkey.vk = *key;
    if (auto valid = hotkey.validate(); !valid) return std::move(valid).error();
    return hotkey;
}

Status<> Hotkey::validate() const {
    // Shift alone does not count, since Shift with a letter is still ordinary typing.
    if (is_typing_key(vk) && (modifiers & (kModCtrl | kModAlt | kModWin)) == 0) {
        return Error::invalid_hotkey(to_text() + ": needs Ctrl, Alt or Win");
    }
    // Here any modifier is enough: Shift+Tab passes, Tab alone does not.
    if (is_editing_key(vk) && modifiers == 0)
        return Error::invalid_hotkey(to_text() + ": reserved key");
    return {};
}

std::string Hotkey::to_text() const {
    std::string out;
    const struct {
        std::uint32_t bit;
        const char* word;
    } kWords[] = {{kModCtrl, "Ctrl+"}, {kModAlt, "Alt+"}, {kModShift, "Shift+"}, {kModWin, "Win+"}};
    // The table fixes the order, so "shift+ctrl" before a key comes back as "Ctrl+Shift+".
    for (const auto& w : kWords) {
        if (modifiers & w.bit) out += w.word;
    }
    return out + key_name_of_code(vk);
}

}  // namespace mv_core::hotkey
