/*
 * Turns a cursor position, a monitor and measured box sizes into rectangles for the overlay's
 * parts. place_overlay_boxes hands each requested part to its own placing function, and the boxes
 * go through fit_box, which pushes them back inside the monitor. Gaps and line widths are scaled
 * by DPI, while the box sizes arrive already measured. Nothing is kept between calls, so equal
 * input gives an equal layout.
 */
#include "mv-core/src/overlay/layout.h"

#include <algorithm>

#include "mv-core/src/geometry/dpi_scale.h"

namespace mv_core::overlay {
namespace {

// Not std::clamp: on a monitor smaller than the box the upper end lies below
// the lower one, and then the lower end wins.
std::int32_t fit(std::int32_t v, std::int32_t low, std::int32_t high) {
    // With v 50, low 0 and high -20 the result is 0, so an oversized box starts at the monitor's
    // edge.
    return v > high ? std::max(high, low) : std::max(v, low);
}

// A box of `size` (cut to the monitor) at (x, y), kept inside the monitor.
Rect fit_box(std::int32_t x, std::int32_t y, BoxSize size, const Rect& monitor) {
    const std::int32_t w = std::min(size.w, monitor.w);
    const std::int32_t h = std::min(size.h, monitor.h);
    return {fit(x, monitor.x, monitor.x + monitor.w - w),
            fit(y, monitor.y, monitor.y + monitor.h - h), w, h};
}

// Above the selection if the label and its gap fit there, else inside the selection's top-left
// corner. With height 24, gap 6 and a monitor starting at 0, a selection at y 30 gets its label at
// 0, one at y 29 gets it at 35.
Rect place_label(const Rect& selection, BoxSize label, const Rect& monitor, std::uint32_t dpi) {
    const std::int32_t gap = geometry::scale_px(dpi, 6);
    const std::int32_t h = std::min(label.h, monitor.h);
    if (selection.y - h - gap >= monitor.y) {
        return fit_box(selection.x, selection.y - h - gap, label, monitor);
    }
    return fit_box(selection.x + gap, selection.y + gap, label, monitor);
}

Crosshair place_crosshair(Point cursor, const Rect& monitor, std::uint32_t dpi) {
    // At least one pixel, so that scaling cannot make the lines vanish.
    const std::int32_t line = std::max(1, geometry::scale_px(dpi, 1));
    return {{monitor.x, cursor.y, monitor.w, line}, {cursor.x, monitor.y, line, monitor.h}};
}

Rect place_hint(BoxSize hint, const Rect& monitor, std::uint32_t dpi) {
    // Cut before centring, or a hint wider than the monitor would give a negative offset.
    const std::int32_t w = std::min(hint.w, monitor.w);
    return fit_box(monitor.x + (monitor.w - w) / 2, monitor.y + geometry::scale_px(dpi, 24), hint,
                   monitor);
}

}  // namespace

MagnifierLayout place_magnifier(Point cursor, const Rect& monitor, std::uint32_t dpi,
                                std::int32_t zoom, std::int32_t readout_width) {
    // Adding 48 rounds to the nearest pixel: zoom 2 at 120 DPI is 2.5 and becomes 3.
    const std::int32_t cell =
        std::max<std::int32_t>(2, (static_cast<std::int64_t>(zoom) * dpi + 48) / 96);
    // About 120 px of source at zoom 1, made odd so that one cell lies in the middle: zoom 4 gives
    // 30, then 31; zoom 8 gives 15; zoom 30 gives 4, raised to 5.
    std::int32_t cells = 120 / std::max(zoom, 1);
    cells = cells < 6 ? 5 : (cells | 1);
    const std::int32_t size = cell * cells;
    const std::int32_t width = std::max(size, readout_width);
    const std::int32_t info = geometry::scale_px(dpi, 40);
    const std::int32_t total = size + info;
    const std::int32_t gap = geometry::scale_px(dpi, 24);

    std::int32_t x = cursor.x + gap;
    // Each axis flips to the other side of the cursor on its own; fit_box then handles a flip that
    // leaves the monitor.
    if (cursor.x + width + gap > monitor.x + monitor.w) x = cursor.x - width - gap;
    std::int32_t y = cursor.y + gap;
    if (cursor.y + gap + total > monitor.y + monitor.h) y = cursor.y - total - gap;
    const Rect box = fit_box(x, y, {width, total}, monitor);
    const std::int32_t zoom_x = box.x + (width - size) / 2;
    return {box, {zoom_x, box.y, size, size}, {box.x, box.y + size, width, info}, cell, cells};
}

OverlayLayout place_overlay_boxes(const OverlayLayoutInput& in) {
    OverlayLayout layout;
    layout.selection = in.selection;
    if (in.selection && in.label)
        layout.label = place_label(*in.selection, *in.label, in.monitor, in.dpi);
    if (in.magnifier)
        layout.magnifier =
            place_magnifier(in.cursor, in.monitor, in.dpi, in.zoom, in.readout_width);
    if (in.crosshair) layout.crosshair = place_crosshair(in.cursor, in.monitor, in.dpi);
    if (in.hint) layout.hint = place_hint(*in.hint, in.monitor, in.dpi);
    return layout;
}

}  // namespace mv_core::overlay
