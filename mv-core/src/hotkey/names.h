#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mv_core::hotkey {

// The texts of hot keys: key names, aliases and modifier words.

// The modifier bit of a modifier word ("ctrl", "control", "alt", "shift",
// "win", "meta", "super"), compared without regard to ASCII case.
std::optional<std::uint32_t> modifier_of_word(std::string_view word);
// The key name that an alias ("prtsc", "esc", "arrowup" ...) stands for,
// compared without regard to ASCII case.
std::optional<std::string_view> name_of_alias(std::string_view alias);
// The virtual-key code of a key name: the named keys in any ASCII case, a
// letter or digit (also after "Key" or "Digit"), F1 to F24, Numpad0 to 9.
std::optional<std::uint32_t> code_of_key_name(std::string_view name);
// The canonical name of any code: "PrintScreen", "A", "F13", "Numpad5",
// and VK0x followed by at least two upper-case hexadecimal digits for a
// code without a name ("VK0xA2").
std::string key_name_of_code(std::uint32_t code);

}  // namespace mv_core::hotkey
