#pragma once

#include <cstdint>

// The one dark palette of the native windows, as GDI COLORREF values
// (0x00BBGGRR).
namespace mv_core::win::palette {

inline constexpr std::uint32_t kBoxBackground = 0x1B1818;
inline constexpr std::uint32_t kMainText = 0xFAFAFA;
inline constexpr std::uint32_t kSecondaryText = 0xAAA1A1;
inline constexpr std::uint32_t kAccentFrame = 0xF6823B;

}  // namespace mv_core::win::palette
