/*
 * Reads the rectangles by which a page marks its draggable parts, and tests a window pixel against
 * them. Reading goes from the two lists down to single numbers, and one bad value rejects the
 * whole message, so a caller never gets half a set. The hit test converts the pixel to page units
 * first.
 */
#include "app/src/shell/drag_regions.h"

#include <cmath>
#include <optional>
#include <string>

namespace mirvane_lib::shell {
namespace {

using mv_core::Error;
using mv_core::Result;
using Json = mv_core::json::Tree;

// Far beyond any viewport, near enough to keep the sums exact.
constexpr double kLargestCoordinate = 1e6;

bool contains(const PageRect& rect, double x, double y) {
    // Half-open edges give touching rectangles no shared point: with x 0, width 10 beside x 10,
    // width 5, the point 10 belongs to the second. A zero size contains nothing.
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

bool contains_any(const std::vector<PageRect>& rects, double x, double y) {
    for (const PageRect& rect : rects) {
        if (contains(rect, x, y)) return true;
    }
    return false;
}

std::optional<double> coordinate(const Json& rect, const char* key) {
    const auto found = rect.find(key);
    if (found == rect.end() || !found->is_number()) return std::nullopt;
    const double value = found->get<double>();
    // The finite test is needed for NaN, which would pass the comparison with the limit.
    if (!std::isfinite(value) || std::abs(value) > kLargestCoordinate) return std::nullopt;
    return value;
}

std::optional<PageRect> read_rect(const Json& rect) {
    if (!rect.is_object()) return std::nullopt;
    const auto x = coordinate(rect, "x");
    const auto y = coordinate(rect, "y");
    const auto width = coordinate(rect, "width");
    const auto height = coordinate(rect, "height");
    // A negative x or y is allowed, for a rectangle that starts outside the viewport.
    if (!x || !y || !width || !height || *width < 0 || *height < 0) return std::nullopt;
    return PageRect{*x, *y, *width, *height};
}

Result<std::vector<PageRect>> read_rects(const Json& args, const char* key) {
    const auto found = args.find(key);
    // A missing list counts as empty, so a page without holes may leave the key out; a null value
    // is an error.
    if (found == args.end()) return std::vector<PageRect>{};
    if (!found->is_array())
        return Error::other(std::string("drag regions: ") + key + " is no list");
    // Checked before the reserve below, so the page's list cannot ask for unbounded memory.
    if (found->size() > kMaxDragRects) {
        return Error::other(std::string("drag regions: too many ") + key);
    }
    std::vector<PageRect> rects;
    rects.reserve(found->size());
    for (const Json& item : *found) {
        const auto rect = read_rect(item);
        if (!rect) return Error::other(std::string("drag regions: a bad rectangle in ") + key);
        rects.push_back(*rect);
    }
    return rects;
}

}  // namespace

bool in_drag_region(const DragRegions& regions, int x, int y, double scale) {
    // Written as a negation so that NaN falls back to 1 along with zero and negative scales.
    if (!(scale > 0)) scale = 1;
    // At scale 1.5, pixel 14 becomes 14.5 / 1.5 = 9.67 and lies in an area 10 wide from 0; pixel
    // 15 becomes 10.33 and does not.
    const double page_x = (x + 0.5) / scale;
    const double page_y = (y + 0.5) / scale;
    return contains_any(regions.areas, page_x, page_y) &&
           !contains_any(regions.holes, page_x, page_y);
}

Result<DragRegions> read_drag_regions(const Json& args) {
    if (!args.is_object()) return Error::other("drag regions: the arguments are no object");
    auto areas = read_rects(args, "areas");
    if (!areas) return areas.error();
    auto holes = read_rects(args, "holes");
    if (!holes) return holes.error();
    return DragRegions{std::move(*areas), std::move(*holes)};
}

}  // namespace mirvane_lib::shell
