/*
 * Draws the overlay's basic shapes into whatever DC the caller passes: solid rectangles, frames
 * made of four of them, and rounded boxes with a line of text. Colours go through the DC's stock
 * brush, so no brush has to be owned or freed here.
 */
#include "mv-core/src/win/overlay/draw.h"

#include "mv-core/src/geometry/dpi_scale.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/palette.h"
#include "mv-core/src/win/utf16.h"

namespace mv_core::win::overlay {

namespace {

// The DC's own brush takes a colour without a brush object being made and
// deleted for every fill: a move repaints dozens of small fills.
HBRUSH dc_brush(HDC dc, std::uint32_t colour) {
    SetDCBrushColor(dc, colour);
    return static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
}

}  // namespace

void fill(HDC dc, const Rect& rect, std::uint32_t colour) {
    // Empty and negative sizes draw nothing, so callers may pass degenerate rectangles.
    if (rect.w <= 0 || rect.h <= 0) return;
    const RECT area{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
    FillRect(dc, &area, dc_brush(dc, colour));
}

void draw_frame(HDC dc, const Rect& r, std::int32_t a, std::uint32_t colour) {
    fill(dc, {r.x, r.y, r.w, a}, colour);
    fill(dc, {r.x, r.y + r.h - a, r.w, a}, colour);
    // The side bands run the full height and overlap the corners already filled, which is harmless
    // with one solid colour.
    fill(dc, {r.x, r.y, a, r.h}, colour);
    fill(dc, {r.x + r.w - a, r.y, a, r.h}, colour);
}

void draw_box(HDC dc, const Rect& r, std::uint32_t dpi, HFONT font, const std::string& text) {
    {
        SelectionScope select_brush(dc, dc_brush(dc, palette::kBoxBackground));
        SelectionScope select_pen(dc, GetStockObject(NULL_PEN));
        const int corner = geometry::scale_px(dpi, 8);
        // With the null pen RoundRect draws one pixel less in width and height, so the added 1
        // makes the box fill all of r.
        RoundRect(dc, r.x, r.y, r.x + r.w + 1, r.y + r.h + 1, corner, corner);
    }
    if (text.empty() || !font) return;
    SelectionScope select_font(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, palette::kMainText);
    RECT area{r.x, r.y, r.x + r.w, r.y + r.h};
    std::wstring wide = to_utf16(text);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &area,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace mv_core::win::overlay
