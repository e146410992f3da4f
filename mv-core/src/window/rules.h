#pragma once

// Which top-level windows count for capture and snapping, in portable form.
// The Win32 side answers the questions of a WindowProbe for one window.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mv-core/src/geometry/geometry.h"

namespace mv_core::window {

// The desktop background ("Progman", "WorkerW"; case-sensitive) is no
// window for capture or snapping.
bool is_desktop_class(std::string_view class_name);

// The frame of a window from its edges; none when narrower or lower than 1.
std::optional<Rect> frame_from_edges(std::int32_t left, std::int32_t top, std::int32_t right,
                                     std::int32_t bottom);

// The file name of an image path: the text after its last backslash, or
// the whole path when it has none.
std::string process_name_from_path(std::string_view path);

struct ExStyle {
    bool transparent = false;  // click-through
    bool layered = false;
};

struct LayeredAlpha {
    std::uint8_t alpha = 255;
    bool alpha_in_use = false;  // the constant alpha is applied
};

// The facts of one window, asked lazily and in the order of the filter, so
// a window that fails an early test costs no further queries.
class WindowProbe {
public:
    virtual ~WindowProbe() = default;
    virtual bool visible() = 0;
    virtual bool minimised() = 0;
    virtual std::uint32_t process_id() = 0;
    // None when the system cannot say; that counts as not cloaked.
    virtual std::optional<bool> cloaked() = 0;
    virtual ExStyle ex_style() = 0;
    // None when the layered attributes cannot be read.
    virtual std::optional<LayeredAlpha> layered_alpha() = 0;
    virtual std::string class_name() = 0;
    virtual std::optional<Rect> frame() = 0;
};

// The smallest part of the bounds a candidate must cover on each axis.
inline constexpr std::int32_t kMinCandidateSide = 4;

// The window's frame clipped to `bounds` when it is a snapping candidate:
// visible, not minimised, not ours, not cloaked, not click-through, not a
// fully transparent layered window, not the desktop, and covering at least
// 4 × 4 pixels of the bounds. None otherwise.
std::optional<Rect> candidate_rect(WindowProbe& window, const Rect& bounds, std::uint32_t own_pid);

}  // namespace mv_core::window
