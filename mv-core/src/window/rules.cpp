/*
 * Decides from portable values which windows count for capture and snapping, without calling
 * Win32. candidate_rect() puts its tests to a WindowProbe in a fixed order and returns at the
 * first that fails; a window that passes them all yields its frame clipped to the bounds.
 */
#include "mv-core/src/window/rules.h"

namespace mv_core::window {

bool is_desktop_class(std::string_view class_name) {
    return class_name == "Progman" || class_name == "WorkerW";
}

std::optional<Rect> frame_from_edges(std::int32_t left, std::int32_t top, std::int32_t right,
                                     std::int32_t bottom) {
    // In 64 bits: a frame wider than 32 bits can hold is no frame either.
    const std::int64_t width = std::int64_t{right} - left;
    const std::int64_t height = std::int64_t{bottom} - top;
    // Edges of -2000000000 and 2000000000 give a width of 4000000000, above INT32_MAX, so there is
    // no frame.
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
    return Rect{left, top, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

std::string process_name_from_path(std::string_view path) {
    const std::size_t slash = path.rfind('\\');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::optional<Rect> candidate_rect(WindowProbe& window, const Rect& bounds, std::uint32_t own_pid) {
    if (!window.visible() || window.minimised()) return std::nullopt;
    if (window.process_id() == own_pid) return std::nullopt;
    if (window.cloaked().value_or(false)) return std::nullopt;
    const ExStyle style = window.ex_style();
    if (style.transparent) return std::nullopt;
    if (style.layered) {
        const std::optional<LayeredAlpha> layered = window.layered_alpha();
        // Unreadable attributes, or an alpha of 0 that is not in use, do not rule the window out.
        if (layered && layered->alpha_in_use && layered->alpha == 0) return std::nullopt;
    }
    if (is_desktop_class(window.class_name())) return std::nullopt;
    const std::optional<Rect> frame = window.frame();
    if (!frame) return std::nullopt;
    const std::optional<Rect> clipped = frame->intersect(bounds);
    // With bounds starting at x 0, a frame 100 wide at x -97 leaves 3 pixels and is dropped.
    if (!clipped || clipped->w < kMinCandidateSide || clipped->h < kMinCandidateSide) {
        return std::nullopt;
    }
    return clipped;
}

}  // namespace mv_core::window
