/*
 * Does rectangle arithmetic in screen pixels and turns rectangles into debug text and JSON and
 * back. A rectangle is stored as origin and size, so the far edges are computed as x + w and y +
 * h, which must fit in 32 bits. The optional JSON forms add null to the plain ones and otherwise
 * hand over to them.
 */
#include "mv-core/src/geometry/geometry.h"

#include <algorithm>

#include "mv-core/src/json/record.h"

namespace mv_core {

// In bounds 0, 0, 1920, 1080 a 300 by 200 rectangle at 1800, -20 moves to 1620, 0, because 1920 -
// 300 is the largest x that still fits. A width of 2500 is cut to 1920, which leaves 0 as the one
// possible x.
Rect Rect::clamp_into(const Rect& bounds) const {
    const std::int32_t cw = std::min(w, bounds.w);
    const std::int32_t ch = std::min(h, bounds.h);
    // Written without std::clamp: the upper end may lie below the lower one
    // when the size is negative, and then the lower end wins.
    const auto fit = [](std::int32_t v, std::int32_t low, std::int32_t high) {
        return v < low ? low : (v > high ? high : v);
    };
    return {fit(x, bounds.x, bounds.x + bounds.w - cw), fit(y, bounds.y, bounds.y + bounds.h - ch),
            cw, ch};
}

std::optional<Rect> Rect::intersect(const Rect& other) const {
    const std::int32_t left = std::max(x, other.x);
    const std::int32_t top = std::max(y, other.y);
    const std::int32_t right = std::min(x + w, other.x + other.w);
    const std::int32_t bottom = std::min(y + h, other.y + other.h);
    // The strict comparison rejects touching edges: spans 0 to 10 and 10 to 20 give left = right =
    // 10 and no area, while 0 to 10 and 5 to 15 share 5 to 10.
    if (left < right && top < bottom) return Rect{left, top, right - left, bottom - top};
    return std::nullopt;
}

std::string debug_text(const Point& point) {
    return "Point { x: " + std::to_string(point.x) + ", y: " + std::to_string(point.y) + " }";
}

std::string debug_text(const Rect& rect) {
    return "Rect { x: " + std::to_string(rect.x) + ", y: " + std::to_string(rect.y) +
           ", w: " + std::to_string(rect.w) + ", h: " + std::to_string(rect.h) + " }";
}

json::OrderedTree rect_to_json(const Rect& rect) {
    json::OrderedTree out = json::OrderedTree::object();
    out["x"] = rect.x;
    out["y"] = rect.y;
    out["w"] = rect.w;
    out["h"] = rect.h;
    return out;
}

json::OrderedTree rect_to_json(const std::optional<Rect>& rect) {
    return rect ? rect_to_json(*rect) : json::OrderedTree(nullptr);
}

json::Read<Rect> read_rect(json::Source& source) {
    static const json::RecordShape kShape = json::RecordShape::all_required(
        "struct Rect", {"x", "y", "w", "h"}, "struct Rect with 4 elements");
    Rect rect;
    // The callback's index selects the field here, so the order must match the names in kShape;
    // swapping two entries would store one member's value in another.
    std::int32_t* const fields[] = {&rect.x, &rect.y, &rect.w, &rect.h};
    auto read =
        json::read_record(source, kShape, [&](std::size_t i, json::Source& s) -> json::ReadStatus {
            auto value = json::read_i32(s);
            if (!value) return std::move(value).error();
            *fields[i] = *value;
            return {};
        });
    if (!read) return std::move(read).error();
    return rect;
}

json::Read<std::optional<Rect>> read_optional_rect(json::Source& source) {
    // The result has two layers: the outer one tells whether reading worked, the inner one whether
    // a null was taken. Without a null, read_rect reads the value.
    auto is_null = source.take_null();
    if (!is_null) return std::move(is_null).error();
    if (*is_null) return std::optional<Rect>();
    auto rect = read_rect(source);
    if (!rect) return std::move(rect).error();
    return std::optional<Rect>(*rect);
}

}  // namespace mv_core
