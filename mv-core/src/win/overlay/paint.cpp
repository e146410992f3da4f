// Painting of the overlay: the dimmed screen, then crosshair, the bright
// selection with its frame, the size label, the magnifier and the hint,
// later parts covering earlier ones.
#include <cstdio>

#include "mv-core/src/geometry/dpi_scale.h"
#include "mv-core/src/win/overlay/draw.h"
#include "mv-core/src/win/overlay/state.h"
#include "mv-core/src/win/palette.h"
#include "mv-core/src/win/utf16.h"

namespace mv_core::win::overlay {
namespace {

using geometry::scale_px;

// These are COLORREF values, blue in the high byte: 0xFDC593 is red 0x93, green 0xC5, blue 0xFD.
constexpr std::uint32_t kCrosshair = 0xFDC593;
constexpr std::uint32_t kGrid = 0x464040;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Moves each edge outwards by the same amount: {10, 10, 4, 4} grown by 1 is {9, 9, 6, 6}. A
// negative amount shrinks, with the size held at 0.
Rect grow(const Rect& r, std::int32_t by) {
    return {r.x - by, r.y - by, std::max(0, r.w + 2 * by), std::max(0, r.h + 2 * by)};
}

// Turns 0xRRGGBB into the byte order GDI expects; the constants above are in that order already
// and must not pass through here.
COLORREF colorref(std::uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Text cut at the edges of `clip`: a line wider than the magnifier's strip
// would otherwise spill past the area that repaints clear it.
void text_out(HDC dc, std::int32_t x, std::int32_t y, const Rect& clip, const std::string& text) {
    const std::wstring wide = to_utf16(text);
    const RECT area{clip.x, clip.y, clip.x + clip.w, clip.y + clip.h};
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &area, wide.c_str(), static_cast<UINT>(wide.size()),
                nullptr);
}

}  // namespace

HDC OverlayState::back_buffer(HDC target) {
    // The selection is made last, so its presence means that both the DC and the bitmap are there.
    if (back_selection_) return back_dc_.get();
    const Rect& screen = model_.virtual_rect();
    back_dc_.reset(CreateCompatibleDC(target));
    // The bitmap is made from the target, not from the new memory DC, which starts with a
    // monochrome bitmap and would yield another one.
    back_bitmap_.reset(CreateCompatibleBitmap(target, screen.w, screen.h));
    // If either half is missing both are dropped, so the next paint starts afresh.
    if (!back_dc_ || !back_bitmap_) {
        back_dc_.reset();
        back_bitmap_.reset();
        return nullptr;
    }
    back_selection_.emplace(back_dc_.get(), back_bitmap_.get());
    return back_dc_.get();
}

void OverlayState::paint(HDC target, const RECT& update, HRGN region) {
    if (IsRectEmpty(&update)) return;
    const HDC back = back_buffer(target);
    if (!back) return;
    const int w = update.right - update.left;
    const int h = update.bottom - update.top;
    // Client coordinates throughout; the clip keeps every step to the area.
    SelectClipRgn(back, region);
    // A null region has just removed any clip, leaving the update rectangle alone; otherwise the
    // clip becomes the part of the region inside it.
    IntersectClipRect(back, update.left, update.top, update.right, update.bottom);
    BitBlt(back, update.left, update.top, w, h, dimmed_dc_.get(), update.left, update.top, SRCCOPY);
    paint_parts(back, {update.left, update.top, w, h});
    SelectClipRgn(back, nullptr);
    // The whole bounding box is copied, although outside the region the back buffer was not
    // redrawn. The target's own clip has to keep those older pixels off the window.
    BitBlt(target, update.left, update.top, w, h, back, update.left, update.top, SRCCOPY);
}

void OverlayState::paint_parts(HDC dc, const Rect& area) {
    const mv_core::overlay::OverlayLayout& layout = model_.layout();
    const std::uint32_t dpi = model_.dpi();
    // Parts outside the area are skipped: GDI would clip them anyway, at a cost.
    const auto touches = [&](const Rect& r, std::int32_t grown) {
        // Layout rectangles are in virtual-screen coordinates while the area is in client ones,
        // hence the conversion before the test.
        return grow(to_client(r), grown).intersect(area).has_value();
    };
    const std::int32_t frame = std::max(1, scale_px(dpi, 2));
    if (layout.crosshair) {
        if (touches(layout.crosshair->horizontal, 0)) {
            fill(dc, to_client(layout.crosshair->horizontal), kCrosshair);
        }
        if (touches(layout.crosshair->vertical, 0)) {
            fill(dc, to_client(layout.crosshair->vertical), kCrosshair);
        }
    }
    // The frame lies outside the selection, so the test is widened by its thickness; otherwise an
    // update touching only the frame would leave it undrawn.
    if (layout.selection && touches(*layout.selection, frame)) {
        const Rect s = to_client(*layout.selection);
        // Source and destination share coordinates because the bright bitmap covers the same
        // virtual screen as the client area.
        BitBlt(dc, s.x, s.y, s.w, s.h, bright_dc_.get(), s.x, s.y, SRCCOPY);
        const std::int32_t t = std::max(1, scale_px(dpi, 2));
        // draw_frame draws inwards from the rectangle it gets, so growing by t first puts the
        // bands around the selection and leaves its pixels uncovered.
        draw_frame(dc, grow(s, t), t, palette::kAccentFrame);
    }
    if (layout.label)
        draw_box(dc, to_client(*layout.label), dpi,
                 font(dpi, mv_core::overlay::FontWeight::Semibold), model_.size_text());
    if (layout.magnifier) paint_magnifier(dc, *layout.magnifier, dpi);
    if (layout.hint)
        draw_box(dc, to_client(*layout.hint), dpi, font(dpi, mv_core::overlay::FontWeight::Normal),
                 model_.hint_text());
}

void OverlayState::paint_magnifier(HDC dc, const mv_core::overlay::MagnifierLayout& m,
                                   std::uint32_t dpi) {
    const Rect zoom = to_client(m.zoom);
    const Rect info = to_client(m.info);
    const Point cursor = model_.cursor();
    const Rect& screen = model_.virtual_rect();
    // A box widened for its texts has black beside the square as well.
    const Rect box = to_client(m.box);
    // Black goes down first and stays visible wherever the cursor is so near a screen edge that
    // there are no pixels to magnify.
    fill(dc, {box.x, box.y, box.w, zoom.h}, kBlack);

    // The cells × cells pixels centred on the cursor, as far as they exist.
    const Rect wanted{cursor.x - screen.x - m.cells / 2, cursor.y - screen.y - m.cells / 2, m.cells,
                      m.cells};
    const auto& frozen = model_.frozen();
    const Rect image{0, 0, static_cast<std::int32_t>(frozen.width),
                     static_cast<std::int32_t>(frozen.height)};
    // Only existing pixels are stretched, shifted by what was cut off. With 15 cells and the
    // cursor in column 0, wanted.x is -7 and the source starts at 0 with 8 columns, so drawing
    // begins 7 cells in.
    if (const std::optional<Rect> source = wanted.intersect(image)) {
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, zoom.x + (source->x - wanted.x) * m.cell,
                   zoom.y + (source->y - wanted.y) * m.cell, source->w * m.cell, source->h * m.cell,
                   bright_dc_.get(), source->x, source->y, source->w, source->h, SRCCOPY);
    }
    // The lines cover the first pixel column or row of cells 1 to cells - 1, so small cells go
    // without a grid that would hide much of them.
    if (m.cell >= 8 && m.cells >= 2) {
        for (std::int32_t i = 1; i < m.cells; ++i) {
            fill(dc, {zoom.x + i * m.cell, zoom.y, 1, zoom.h}, kGrid);
            fill(dc, {zoom.x, zoom.y + i * m.cell, zoom.w, 1}, kGrid);
        }
    }
    // The wanted area starts cells / 2 before the cursor, so the cell with that index holds the
    // cursor's pixel: with 15 cells of 8 px it starts at 56.
    const std::int32_t centre = m.cell * (m.cells / 2);
    const Rect cell{zoom.x + centre, zoom.y + centre, m.cell, m.cell};
    // A black ring just outside the cell and a white one just inside it keep the mark visible on
    // light and dark pixels alike.
    draw_frame(dc, grow(cell, 1), 1, kBlack);
    draw_frame(dc, cell, 1, kWhite);

    fill(dc, info, palette::kBoxBackground);
    const std::int32_t t = std::max(1, scale_px(dpi, 1));
    draw_frame(dc, grow(to_client(m.box), t), t, palette::kAccentFrame);

    // Where the model has no colour for the cursor, the swatch and the values show black.
    const std::uint32_t rgb = model_.colour_at(cursor).value_or(0);
    SelectionScope select_font(dc, font(dpi, mv_core::overlay::FontWeight::Normal));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, palette::kMainText);
    text_out(dc, info.x + scale_px(dpi, 8), info.y + scale_px(dpi, 3), info,
             "X " + std::to_string(cursor.x) + "   Y " + std::to_string(cursor.y));

    const std::int32_t side = scale_px(dpi, 10);
    // The swatch is centred in the lower half of the strip, then raised slightly: at 96 DPI with a
    // height of 40 its top is 20 + 5 - 1 = 24.
    const Rect swatch{info.x + scale_px(dpi, 8),
                      info.y + info.h / 2 + (info.h / 2 - side) / 2 - scale_px(dpi, 1), side, side};
    fill(dc, swatch, colorref(rgb));
    // The longest result, two spaces and 255,255,255, takes 14 bytes with its terminator.
    char values[32];
    std::snprintf(values, sizeof values, "  %u,%u,%u", (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF,
                  rgb & 0xFF);
    SetTextColor(dc, palette::kSecondaryText);
    text_out(dc, swatch.x + swatch.w + scale_px(dpi, 6), info.y + info.h / 2, info,
             mv_core::overlay::colour_hex(rgb) + values);
}

}  // namespace mv_core::win::overlay
