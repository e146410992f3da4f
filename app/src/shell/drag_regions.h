#pragma once

#include <vector>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/json/tree.h"

namespace mirvane_lib::shell {

// A rectangle of a page's viewport, in CSS pixels.
struct PageRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const PageRect&, const PageRect&) = default;
};

// Where a press on a page moves its window as a title bar does: inside one
// of the areas and outside every hole (the controls within the areas, which
// take their presses themselves).
struct DragRegions {
    std::vector<PageRect> areas;
    std::vector<PageRect> holes;
    friend bool operator==(const DragRegions&, const DragRegions&) = default;
};

// At most this many rectangles in each list.
inline constexpr std::size_t kMaxDragRects = 256;

// Whether the client pixel (x, y), in physical pixels, lies in a drag
// region of a page drawn at `scale` device pixels per CSS pixel. The
// pixel's centre decides; rectangles hold their top and left edges only.
bool in_drag_region(const DragRegions& regions, int x, int y, double scale);

// The regions as a page sends them: {"areas": [{x, y, width, height}...],
// "holes": [...]}. Sizes must not be negative, every number finite and
// within the range a screen can show.
mv_core::Result<DragRegions> read_drag_regions(const mv_core::json::Tree& args);

}  // namespace mirvane_lib::shell
