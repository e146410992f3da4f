/*
 * Turns what was picked on the overlay into a rectangle to capture plus a record of where it came
 * from. Each kind of choice first sets an unclipped rectangle, then they all share one clip
 * against the screen, so the bounds rule stands in one place. A separate helper settles the action
 * that follows the capture.
 */
#include "mv-core/src/capture_service/choice.h"

#include "mv-core/src/capture_service/capture_area.h"

namespace mv_core::capture_service {

using overlay::OverlayChoice;

Result<std::optional<ChosenArea>> resolve_choice(const OverlayChoice& choice,
                                                 std::span<const Rect> candidates,
                                                 std::span<const Rect> monitors,
                                                 const Rect& screen) {
    ChosenArea area;
    switch (choice.kind) {
        case OverlayChoice::Kind::Cancelled:
            // A cancel is a success holding an empty optional, so callers must test the result
            // first and the optional second.
            return std::optional<ChosenArea>();
        case OverlayChoice::Kind::Region:
            // The source stays at its default, which is already the region kind.
            area.rect = choice.region;
            break;
        case OverlayChoice::Kind::Window:
            if (choice.window >= candidates.size()) return Error::empty_selection();
            area.rect = candidates[choice.window];
            area.source.kind = CaptureSource::Kind::Window;
            area.window = choice.window;
            break;
        case OverlayChoice::Kind::Monitor:
            // Tested before the cast below, so an oversized index is refused rather than narrowed.
            if (choice.monitor >= monitors.size()) return Error::empty_selection();
            area.rect = monitors[static_cast<std::size_t>(choice.monitor)];
            area.source = CaptureSource::of_monitor(choice.monitor);
            break;
        case OverlayChoice::Kind::AllMonitors:
            area.rect = screen;
            area.source = CaptureSource::all_monitors();
            break;
    }
    const std::optional<Rect> clipped = clip_to_screen(area.rect, screen);
    if (!clipped) return Error::empty_selection();
    area.rect = *clipped;
    return std::optional<ChosenArea>(std::move(area));
}

overlay::AfterCapture after_capture(const CaptureMode& mode, overlay::AfterCapture picked) {
    // Only a missing pick is replaced; an action picked explicitly wins even in text mode.
    if (mode.variant() == CaptureMode::Variant::Text && picked == overlay::AfterCapture::None) {
        return overlay::AfterCapture::Text;
    }
    return picked;
}

}  // namespace mv_core::capture_service
