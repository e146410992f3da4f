#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "mv-core/src/geometry/geometry.h"

namespace mv_core::win::overlay {

// Fills a rectangle with a solid colour (COLORREF) through the DC's own
// brush, whose colour it leaves changed.
void fill(HDC dc, const Rect& rect, std::uint32_t colour);

// A frame of `thickness` inside `rect`: top, bottom, left and right bands.
void draw_frame(HDC dc, const Rect& rect, std::int32_t thickness, std::uint32_t colour);

// A rounded dark box with `text` centred on one line in the main text colour.
void draw_box(HDC dc, const Rect& rect, std::uint32_t dpi, HFONT font, const std::string& text);

}  // namespace mv_core::win::overlay
