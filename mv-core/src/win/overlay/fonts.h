#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "mv-core/src/overlay/host.h"
#include "mv-core/src/win/handle.h"

namespace mv_core::win::overlay {

// The overlay's fonts, created on first use per (dpi, weight) and deleted
// with the cache. A font must not be selected anywhere when the cache ends.
class FontCache {
public:
    explicit FontCache(std::wstring face) : face_(std::move(face)) {}

    // 13 px high at 96 DPI; null when the font cannot be created.
    HFONT font(std::uint32_t dpi, mv_core::overlay::FontWeight weight);

private:
    std::wstring face_;
    std::map<std::pair<std::uint32_t, mv_core::overlay::FontWeight>, UniqueFont> fonts_;
};

}  // namespace mv_core::win::overlay
