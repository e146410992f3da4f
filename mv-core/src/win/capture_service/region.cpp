/*
 * Turns a region request into a cropped image through one long path in select_region: grab the
 * desktop, optionally list the windows, run the overlay on the grab, resolve the user's choice to
 * a rectangle, and cut that rectangle out of the same grab. Errors end the path early, and a
 * cancelled choice comes back as an empty optional. The crop lands in one buffer shared by
 * successive calls, sized before the overlay opens and taken after it closes.
 */
#include "mv-core/src/win/capture_service/region.h"

#include <windows.h>

#include <optional>

#include "mv-core/src/capture_service/capture_area.h"
#include "mv-core/src/capture_service/choice.h"
#include "mv-core/src/image/crop_into.h"
#include "mv-core/src/image/warm_buffer.h"
#include "mv-core/src/win/overlay/run_overlay.h"
#include "mv-core/src/win/window.h"

namespace mv_core::win::capture_service {

using namespace mv_core::capture_service;  // the records and rules of a capture

namespace {

constexpr std::size_t kCandidateRoom = 64;

// The memory the next region's pixels are copied into, written while the
// overlay is up: a fresh buffer for a whole screen costs more than the crop.
image::WarmBuffer& crop_buffer() {
    static image::WarmBuffer buffer;
    return buffer;
}

std::size_t bytes_within(const Rect& rect, const screen::ScreenBitmap& grab) {
    const Rect whole{0, 0, static_cast<std::int32_t>(grab.width()),
                     static_cast<std::int32_t>(grab.height())};
    // Clipping bounds the size by the grab: in a 1920 x 1080 grab, a 100 x 50 rect at x = 1900
    // counts 20 x 50 = 1000 pixels, and a rect wholly outside counts 0 bytes.
    const std::optional<Rect> inside = rect.intersect(whole);
    return inside ? std::size_t(inside->w) * std::size_t(inside->h) * image::kBytesPerPixel : 0;
}

std::vector<window::WindowCandidate> candidates_within(const Rect& screen) {
    window::WindowFilterContext context;
    context.candidates.reserve(kCandidateRoom);
    context.bounds = screen;
    context.own_pid = GetCurrentProcessId();
    // EnumWindows calls the filter synchronously, so passing the address of a local context is
    // valid here.
    EnumWindows(window::window_filter, reinterpret_cast<LPARAM>(&context));
    return std::move(context.candidates);
}

}  // namespace

Result<std::optional<CaptureOutcome>> select_region(CaptureMode mode,
                                                    Clock::time_point requested_at,
                                                    const ServiceSettings& settings,
                                                    std::vector<screen::MonitorInfo> monitors,
                                                    const Rect& desktop) {
    auto grab = screen::grab_reusing(
        desktop, settings.include_cursor ? screen::IncludeCursor::Yes : screen::IncludeCursor::No);
    if (!grab) return grab.error();
    const Clock::time_point grabbed = Clock::now();

    std::vector<window::WindowCandidate> candidates;
    if (settings.overlay.detect_windows) candidates = candidates_within(desktop);

    // Sized for the whole grab, the largest crop possible, because the choice is not known yet.
    crop_buffer().prepare(grab->pixels().size());
    overlay::OverlayArgs args{monitors, candidates, settings.overlay,
                              *grab,    desktop,    settings.last_region};
    auto shown = overlay::run_overlay(std::move(args));
    if (!shown) return shown.error();
    const Clock::time_point done = Clock::now();

    std::vector<Rect> candidate_rects;
    candidate_rects.reserve(candidates.size());
    // Keeps the order of `candidates`, since the index in `area.window` is used on that vector
    // below.
    for (const auto& candidate : candidates) candidate_rects.push_back(candidate.rect);
    std::vector<Rect> monitor_rects;
    monitor_rects.reserve(monitors.size());
    for (const auto& monitor : monitors) monitor_rects.push_back(monitor.rect);
    auto chosen = resolve_choice(shown->choice, candidate_rects, monitor_rects, desktop);
    if (!chosen) return chosen.error();
    // The outer result carries failure; an empty inner optional means there is no area to capture.
    if (!*chosen) return std::optional<CaptureOutcome>();
    ChosenArea& area = **chosen;
    if (area.window) {
        // The frame recorded at enumeration; a window closed since keeps its frozen pixels.
        area.source = CaptureSource::of_window(window::window_info(candidates[*area.window].hwnd));
    }

    const Rect& rect = area.rect;
    // Desktop coordinates can be negative when a monitor lies left of the primary: with desktop.x
    // = -1920, a rect at x = -1800 starts at column 120 of the grab.
    const Rect in_grab{rect.x - desktop.x, rect.y - desktop.y, rect.w, rect.h};
    auto image =
        image::crop_into(grab->view(), in_grab, crop_buffer().take(bytes_within(in_grab, *grab)));
    // Only after the crop has read the pixels, and before its result is checked, so a failed crop
    // returns the grab too.
    screen::give_back(std::move(*grab));
    if (!image) return image.error();
    const Clock::time_point cropped = Clock::now();

    const Point centre = centre_of(rect);
    // The centre decides, so a region spanning two monitors is reported on one; with no monitor
    // there, the index stays empty.
    const screen::MonitorInfo* monitor = screen::monitor_at(monitors, centre.x, centre.y);
    CaptureOutcome outcome{
        monitor ? std::optional<std::uint64_t>(monitor->index) : std::nullopt,
        mode,
        std::move(*image),
        std::nullopt,
        std::move(area.source),
        rect,
        {},
        after_capture(mode, shown->action),
    };
    outcome.perf.grab_ms = ms_between(requested_at, grabbed);
    outcome.perf.overlay_ms = shown->show_ms;
    outcome.perf.to_overlay_ms = ms_between(requested_at, shown->shown_at);
    outcome.perf.select_ms = shown->select_ms;
    outcome.perf.crop_ms = ms_between(done, cropped);
    // Leaves out the time the user spends selecting: 80 ms to the overlay, 3000 ms selecting and 5
    // ms cropping give 85.
    outcome.perf.total_ms = outcome.perf.to_overlay_ms + outcome.perf.crop_ms;
    return std::optional<CaptureOutcome>(std::move(outcome));
}

}  // namespace mv_core::win::capture_service
