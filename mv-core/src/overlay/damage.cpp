#include "mv-core/src/overlay/damage.h"

#include <algorithm>

namespace mv_core::overlay {
namespace {

Rect grow(const Rect& r, std::int32_t by) {
    return {r.x - by, r.y - by, std::max(0, r.w + 2 * by), std::max(0, r.h + 2 * by)};
}

}  // namespace

std::vector<Rect> damage_rects(const OverlayLayout& layout, std::int32_t margin) {
    std::vector<Rect> rects;
    rects.reserve(6);
    if (layout.selection) rects.push_back(grow(*layout.selection, margin + 1));
    // The boxes' rounded fill may reach one pixel past their right and
    // bottom edges (Wine draws it so): cleared with them, or it stays behind.
    if (layout.label) rects.push_back(grow(*layout.label, 1));
    if (layout.magnifier) rects.push_back(grow(layout.magnifier->box, margin + 1));
    if (layout.crosshair) {
        rects.push_back(layout.crosshair->horizontal);
        rects.push_back(layout.crosshair->vertical);
    }
    if (layout.hint) rects.push_back(grow(*layout.hint, 1));
    return rects;
}

}  // namespace mv_core::overlay
