#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"

namespace mv_core::hotkey {

// Modifier bits as the system's hot-key registration takes them.
inline constexpr std::uint32_t kModAlt = 1;
inline constexpr std::uint32_t kModCtrl = 2;
inline constexpr std::uint32_t kModShift = 4;
inline constexpr std::uint32_t kModWin = 8;

// A key combination: modifier bits and the virtual-key code of the one
// other key. Pure functions; any thread.
struct Hotkey {
    std::uint32_t modifiers = 0;
    std::uint32_t vk = 0;

    // "Ctrl+Shift+PrintScreen", "control + SHIFT + prtsc": modifier words,
    // key names and aliases in any case, white space around parts ignored.
    // Refuses what validate() refuses.
    static Result<Hotkey> parse(std::string_view text);
    // Refuses combinations that would take ordinary typing: a typing key
    // without Ctrl, Alt or Win, and Backspace, Tab, Enter or Escape alone.
    Status<> validate() const;
    // The canonical text: modifiers as Ctrl, Alt, Shift, Win, then the key
    // name; codes without a name as VK0x followed by hexadecimal.
    std::string to_text() const;

    friend bool operator==(const Hotkey&, const Hotkey&) = default;
};

}  // namespace mv_core::hotkey
