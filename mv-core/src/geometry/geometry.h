#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "mv-core/src/json/source.h"
#include "mv-core/src/json/tree.h"

namespace mv_core {

// A rectangle of the screen in physical pixels; it covers
// x <= px < x + w, y <= py < y + h, and nothing when w or h is not positive.
struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;

    // Moved inside `bounds` without changing its size, or cut to the
    // bounds' size on an axis where it is larger.
    Rect clamp_into(const Rect& bounds) const;
    // The common area; none when the two only touch or either is empty.
    std::optional<Rect> intersect(const Rect& other) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

// Point { x: 10, y: -4 }
std::string debug_text(const Point& point);
// Rect { x: 1, y: 2, w: 3, h: 4 }
std::string debug_text(const Rect& rect);

// {"x":..,"y":..,"w":..,"h":..}; an absent rectangle as null.
json::OrderedTree rect_to_json(const Rect& rect);
json::OrderedTree rect_to_json(const std::optional<Rect>& rect);
// An object of exactly x, y, w, h (other members skipped) or [x, y, w, h].
json::Read<Rect> read_rect(json::Source& source);
// As read_rect, or null for none.
json::Read<std::optional<Rect>> read_optional_rect(json::Source& source);

}  // namespace mv_core
