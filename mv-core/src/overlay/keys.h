#pragma once

#include <cstdint>

namespace mv_core::overlay {

// Windows virtual-key codes of the keys the overlay answers.
namespace key {
inline constexpr std::uint32_t kEnter = 0x0D;
inline constexpr std::uint32_t kEscape = 0x1B;
inline constexpr std::uint32_t kSpace = 0x20;
inline constexpr std::uint32_t kLeft = 0x25;
inline constexpr std::uint32_t kUp = 0x26;
inline constexpr std::uint32_t kRight = 0x27;
inline constexpr std::uint32_t kDown = 0x28;
}  // namespace key

struct KeyModifiers {
    bool ctrl = false;
    bool shift = false;
};

}  // namespace mv_core::overlay
