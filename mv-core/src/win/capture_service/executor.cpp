/*
 * Carries out one capture from request to event. run_capture takes a snapshot of the settings,
 * runs the optional countdown, and sends GIF mode to record and the other modes through take_area
 * to report. Areas come from a monitor, the foreground window, the last region or the user's
 * choice; those known without asking go to capture_rect, which grabs and times them. Results
 * travel as Taken, and report turns them into Failed, Cancelled or Captured events that leave
 * through deliver. State that outlives a capture is the last region, the GIF stop flag and the
 * capture probe.
 */
#include "mv-core/src/win/capture_service/executor.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "mv-core/src/capture_service/capture_area.h"
#include "mv-core/src/capture_service/hotkey_ids.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/scroll/stitch.h"
#include "mv-core/src/win/capture_service/region.h"
#include "mv-core/src/win/countdown.h"
#include "mv-core/src/win/screen.h"
#include "mv-core/src/win/scroll.h"
#include "mv-core/src/win/window.h"

namespace mv_core::win::capture_service {

using namespace mv_core::capture_service;  // the records and rules of a capture

namespace {

using V = CaptureMode::Variant;
using screen::MonitorInfo;

// What taking an area gives: an outcome, a cancel (none) or an error.
using Taken = Result<std::optional<CaptureOutcome>>;

// Read by run_capture and set through set_capture_probe, possibly on different threads, hence
// atomic; null means no probe.
std::atomic<CaptureProbe> capture_probe{nullptr};

// Lifts a plain grab result into Taken. It yields an error or an outcome, never the empty optional
// that stands for a cancel.
Taken taken(Result<CaptureOutcome> outcome) {
    if (!outcome) return outcome.error();
    return std::optional<CaptureOutcome>(std::move(*outcome));
}

// The centre decides for a rectangle that spans monitors: from x = 1800 to 2200 the centre is
// 2000, which lies on a second monitor starting at 1920.
std::optional<std::uint64_t> monitor_index_at(const std::vector<MonitorInfo>& monitors,
                                              const Rect& rect) {
    const Point centre = centre_of(rect);
    const MonitorInfo* monitor = screen::monitor_at(monitors, centre.x, centre.y);
    return monitor ? std::optional<std::uint64_t>(monitor->index) : std::nullopt;
}

Taken monitor_under_cursor(CaptureMode mode, const std::vector<MonitorInfo>& monitors,
                           Clock::time_point requested_at, bool include_cursor) {
    // Zeroed, so that a failed GetCursorPos leaves the point (0, 0), the primary monitor's
    // top-left corner.
    POINT cursor{};
    GetCursorPos(&cursor);
    const MonitorInfo* monitor = screen::monitor_at(monitors, cursor.x, cursor.y);
    if (!monitor) return Error::capture("no monitor");
    return taken(capture_rect(monitor->rect, mode, CaptureSource::of_monitor(monitor->index),
                              monitor->index, requested_at, include_cursor));
}

Taken foreground(const std::vector<MonitorInfo>& monitors, const Rect& desktop,
                 Clock::time_point requested_at, bool include_cursor) {
    const CaptureMode mode(V::ActiveWindow);
    const auto front = window::foreground_window();
    // Without a foreground window the monitor under the cursor is taken instead; the outcome then
    // keeps the active-window mode but names a monitor as its source.
    if (!front) return monitor_under_cursor(mode, monitors, requested_at, include_cursor);
    const auto& [hwnd, frame] = *front;
    // A window can reach past the desktop's edges, so the part on screen is grabbed; when nothing
    // is left, the selection counts as empty.
    const std::optional<Rect> rect = clip_to_screen(frame, desktop);
    if (!rect) return Error::empty_selection();
    auto outcome = capture_rect(*rect, mode, CaptureSource::of_window(window::window_info(hwnd)),
                                monitor_index_at(monitors, *rect), requested_at, include_cursor);
    if (!outcome) return outcome.error();
    if (!IsWindow(hwnd)) return Error::window_gone();  // closed while it was grabbed
    return std::optional<CaptureOutcome>(std::move(*outcome));
}

// Scrolling frames always stitch: the notice tells the user how well.
std::optional<std::string> scroll_notice(const mv_core::scroll::StitchResult& result,
                                         std::size_t frames) {
    switch (result.status) {
        case mv_core::scroll::StitchStatus::Success:
            // One frame has nothing to be joined to, so success here means that nothing scrolled,
            // which the user is told.
            if (frames == 1) return std::string("scroll.noMovement");
            return std::nullopt;
        case mv_core::scroll::StitchStatus::Partial:
            // The number after the colon is the first entry of weak, or 0 when there is none: {3,
            // 7} gives "scroll.partial:3".
            return "scroll.partial:" +
                   (result.weak.empty() ? std::string("0") : std::to_string(result.weak.front()));
        case mv_core::scroll::StitchStatus::Failed:
            return std::string("scroll.failed");
    }
    return std::nullopt;
}

std::string weak_list(const std::vector<std::uint64_t>& weak) {
    std::string text = "[";
    for (std::size_t i = 0; i < weak.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(weak[i]);
    }
    return text + "]";
}

void log_scroll(std::size_t frames, const mv_core::scroll::StitchResult& result, float ms) {
    if (!log::enabled(log::Level::Info)) return;
    log::log_info(kLogTarget,
                  log::format_text("scroll: {} frames -> {}x{} status {} weak {} in {} ms", frames,
                                   result.image.width(), result.image.height(),
                                   mv_core::scroll::status_name(result.status),
                                   weak_list(result.weak), std::llround(ms)));
}

// Lets the user choose an area, scrolls it while joining the frames, then builds the outcome. A
// cancel while choosing and a run that returns no frames both give the empty optional.
Taken scrolled(CaptureMode mode, const ServiceSettings& settings,
               const std::vector<MonitorInfo>& monitors, const Rect& desktop) {
    // A copy, so the scroll hint and the hidden magnifier apply to this selection alone.
    ServiceSettings choosing = settings;
    choosing.overlay.hint = settings.scroll_hint;
    choosing.overlay.show_magnifier = false;
    Rect area;
    {  // only the rectangle is needed; the frozen picture goes at once
        auto selected =
            select_region(CaptureMode(V::Region), Clock::now(), choosing, monitors, desktop);
        if (!selected) return selected.error();
        if (!*selected) return std::optional<CaptureOutcome>();
        area = (*selected)->rect;
    }

    // Timing starts here, so the total leaves out the time spent choosing.
    const Clock::time_point started = Clock::now();
    const Point centre = centre_of(area);
    const MonitorInfo* monitor = screen::monitor_at(monitors, centre.x, centre.y);
    const bool horizontal = mode.variant() == V::ScrollingHorizontal;
    // Joins each frame as it is taken: the image is ready when the last one is.
    mv_core::scroll::Stitcher stitcher(
        horizontal ? mv_core::scroll::Direction::Horizontal : mv_core::scroll::Direction::Vertical,
        static_cast<std::uint32_t>(std::max(area.w, 0)),
        static_cast<std::uint32_t>(std::max(area.h, 0)));
    // The stitcher is lent by pointer and filled during the run, so it must outlive the call.
    // Without a monitor at the area's centre, the whole desktop and the default DPI are used.
    auto frames = scroll::run_scroll_capture(area, monitor ? monitor->rect : desktop,
                                             monitor ? monitor->dpi : mv_core::screen::kDefaultDpi,
                                             {settings.scroll_label, 80, horizontal}, &stitcher);
    if (!frames) return frames.error();
    if (frames->empty()) return std::optional<CaptureOutcome>();

    auto stitched = stitcher.finish();
    if (!stitched) return Error::capture("scroll frames differ in size");
    // Counted before the clear, since the notice and the log still need the number.
    const std::size_t count = frames->size();
    frames->clear();  // the stitched copy is all that is kept
    // The notice and the log both read the stitched result, so they come before its image is moved
    // into the outcome.
    std::optional<std::string> notice = scroll_notice(*stitched, count);
    log_scroll(count, *stitched, ms_between(started, Clock::now()));

    // The corner is the chosen area's, but the size is the joined image's: an area of 800 × 600
    // scrolled to 3000 rows gives 800 × 3000, which may reach past the screen.
    const Rect rect{area.x, area.y, static_cast<std::int32_t>(stitched->image.width()),
                    static_cast<std::int32_t>(stitched->image.height())};
    CaptureOutcome outcome{monitor ? std::optional<std::uint64_t>(monitor->index) : std::nullopt,
                           mode,
                           std::move(stitched->image),
                           std::move(notice),
                           CaptureSource::region(),
                           rect,
                           {},
                           mv_core::overlay::AfterCapture::None};
    outcome.perf.total_ms = ms_between(started, Clock::now());
    return std::optional<CaptureOutcome>(std::move(outcome));
}

Taken take_area(CaptureMode mode, Clock::time_point requested_at, const ServiceSettings& settings) {
    std::vector<MonitorInfo> monitors = screen::list_monitors();
    const Rect desktop = screen::virtual_screen();
    const bool cursor = settings.include_cursor;
    switch (mode.variant()) {
        case V::Region:
            return select_region(mode, requested_at, settings, monitors, desktop);
        case V::ActiveWindow:
            return foreground(monitors, desktop, requested_at, cursor);
        case V::Fullscreen:
            return monitor_under_cursor(mode, monitors, requested_at, cursor);
        case V::Monitor: {
            // Indexes start at 0, so with two monitors 2 is refused before the list is read.
            if (mode.index() >= monitors.size()) {
                return Error::capture("monitor " + std::to_string(mode.index()) + " not found");
            }
            const MonitorInfo& monitor = monitors[static_cast<std::size_t>(mode.index())];
            return taken(capture_rect(monitor.rect, mode, CaptureSource::of_monitor(monitor.index),
                                      monitor.index, requested_at, cursor));
        }
        case V::AllMonitors:
            return taken(capture_rect(desktop, mode, CaptureSource::all_monitors(), std::nullopt,
                                      requested_at, cursor));
        case V::LastRegion: {
            // The monitor layout may have changed since the region was stored, so it is clipped to
            // the present desktop. If none is stored or nothing is left, the user chooses afresh
            // in plain region mode.
            const std::optional<Rect> last = settings.last_region
                                                 ? clip_to_screen(*settings.last_region, desktop)
                                                 : std::nullopt;
            if (!last) {
                return select_region(CaptureMode(V::Region), requested_at, settings, monitors,
                                     desktop);
            }
            return taken(capture_rect(*last, mode, CaptureSource::region(),
                                      monitor_index_at(monitors, *last), requested_at, cursor));
        }
        case V::FixedSize: {
            ServiceSettings fixed = settings;
            fixed.overlay.fixed_mode = true;
            return select_region(mode, requested_at, fixed, monitors, desktop);
        }
        case V::Scrolling:
        case V::ScrollingHorizontal:
            return scrolled(mode, settings, monitors, desktop);
        case V::Text: {
            ServiceSettings text = settings;
            text.overlay.hint = settings.ocr_hint;
            return select_region(mode, requested_at, text, monitors, desktop);
        }
        case V::Gif:
            break;  // recorded elsewhere
    }
    return Error::other("internal capture error");
}

bool is_scrolling(const CaptureMode& mode) {
    return mode.variant() == V::Scrolling || mode.variant() == V::ScrollingHorizontal;
}

void report(CaptureMode mode, Taken result, SharedSettings& shared, const EventCallback& callback) {
    if (!result) {
        if (log::enabled(log::Level::Warn)) {
            log::log_warn(kLogTarget, log::format_text("capture {} failed: {}", debug_text(mode),
                                                       result.error().display()));
        }
        deliver(callback, {ServiceEvent::Failed{mode, std::move(result).error()}});
        return;
    }
    if (!*result) {
        deliver(callback, {ServiceEvent::Cancelled{mode}});
        return;
    }
    auto outcome = std::make_unique<CaptureOutcome>(std::move(**result));
    // Stored before the event goes out, so a handler that starts a new capture finds it. Scrolled
    // outcomes also have a region source, but their rectangle has the joined image's size and
    // would not do as a region to repeat.
    if (!is_scrolling(mode) && outcome->source.kind == CaptureSource::Kind::Region) {
        shared.set_last_region(outcome->rect);
    }
    deliver(callback, {ServiceEvent::Captured{std::move(outcome)}});
}

void gif_failed(Error error, const EventCallback& callback) {
    log::log_warn(kLogTarget, log::format_text("gif failed: {}", error.display()));
    deliver(callback, {ServiceEvent::Failed{CaptureMode(V::Gif), std::move(error)}});
}

void record(const ServiceSettings& settings, const GifRecorder& record_gif,
            const EventCallback& callback) {
    const std::vector<MonitorInfo> monitors = screen::list_monitors();
    const Rect desktop = screen::virtual_screen();
    ServiceSettings choosing = settings;
    choosing.overlay.hint = settings.gif_hint;
    choosing.overlay.show_magnifier = false;
    // The selection runs in region mode, while the events sent from here carry GIF mode.
    auto selected =
        select_region(CaptureMode(V::Region), Clock::now(), choosing, monitors, desktop);
    if (!selected) return gif_failed(std::move(selected).error(), callback);
    if (!*selected) return deliver(callback, {ServiceEvent::Cancelled{CaptureMode(V::Gif)}});

    // From here on this area, not the raw selection, serves for the monitor lookup, the recording
    // and the outcome.
    const Rect area = gif_area((*selected)->rect);
    selected->reset();  // only the rectangle is needed
    const Point centre = centre_of(area);
    const MonitorInfo* monitor = screen::monitor_at(monitors, centre.x, centre.y);
    // Both clears come after the choice and before the recording: a stop flag or a key press left
    // from earlier could otherwise end the new recording at once.
    settings.gif_stop->store(false);
    discard_hotkeys();
    auto recording = record_gif(area, monitor ? monitor->rect : desktop,
                                monitor ? monitor->dpi : mv_core::screen::kDefaultDpi,
                                {settings.gif_label, settings.gif_fps, settings.gif_max_secs, true},
                                stop_requested(settings.gif_stop));
    if (!recording) return gif_failed(std::move(recording).error(), callback);

    auto outcome = std::make_unique<GifOutcome>(
        GifOutcome{monitor ? std::optional<std::uint64_t>(monitor->index) : std::nullopt,
                   std::move(recording->gif), area, recording->width, recording->height,
                   recording->frames_written, recording->frames_skipped, recording->duration_ms});
    deliver(callback, {ServiceEvent::GifRecorded{std::move(outcome)}});
}

// Counts down on the monitor under the cursor; false when the user cancelled.
bool count_down(std::uint32_t seconds, const std::string& label) {
    const std::vector<MonitorInfo> monitors = screen::list_monitors();
    POINT cursor{};
    GetCursorPos(&cursor);
    const MonitorInfo* monitor = screen::monitor_at(monitors, cursor.x, cursor.y);
    return countdown::run_countdown(seconds, monitor ? monitor->rect : screen::virtual_screen(),
                                    monitor ? monitor->dpi : mv_core::screen::kDefaultDpi, label);
}

}  // namespace

void set_capture_probe(CaptureProbe probe) { capture_probe = probe; }

// Keeps a handler's exception from leaving: within run_capture it would otherwise reach the catch
// block and send a second event, Failed, for the same capture.
void deliver(const EventCallback& callback, ServiceEvent event) noexcept {
    try {
        if (callback) callback(std::move(event));
    } catch (const std::exception& e) {
        // The event is lost; the service goes on.
        log::log_error(kLogTarget, log::format_text("event handler failed: {}", e.what()));
    } catch (...) {
        log::log_error(kLogTarget, "event handler failed");
    }
}

bool discard_hotkeys(std::uint64_t id) {
    bool seen = false;
    MSG msg;
    // A null window makes PeekMessageW look at the calling thread's queue, so this must run on the
    // thread that receives the hotkeys. Hotkey messages are removed whatever their id; the id
    // decides the return value alone, and 0 matches none.
    while (PeekMessageW(&msg, nullptr, WM_HOTKEY, WM_HOTKEY, PM_REMOVE)) {
        if (id != 0 && msg.wParam == id) seen = true;
    }
    return seen;
}

bool StopRequested::operator()() const {
    // Polls for the GIF hotkey and latches it: once set, the flag keeps answering true until it is
    // cleared, as record does before a recording. Other hotkeys waiting in the queue are dropped
    // too.
    if (discard_hotkeys(kGifHotkeyId)) flag_->store(true);
    return flag_->load();
}

Result<CaptureOutcome> capture_rect(const Rect& rect, CaptureMode mode, CaptureSource source,
                                    std::optional<std::uint64_t> monitor,
                                    Clock::time_point requested_at, bool include_cursor) {
    // A placeholder, as the result needs some value before the block; the crop replaces it.
    Result<image::Image> image = Error::empty_selection();
    Clock::time_point grabbed;
    {  // the grab's bitmap is handed back before the copy's time is taken
        auto grab = screen::grab_reusing(
            rect, include_cursor ? screen::IncludeCursor::Yes : screen::IncludeCursor::No);
        if (!grab) return grab.error();
        grabbed = Clock::now();
        // The crop starts at (0, 0) because it counts from the grab's own corner: for a rectangle
        // at x = 1920, that column is 0 here. It must come before give_back, which takes the grab
        // away.
        image = grab->view().crop({0, 0, static_cast<std::int32_t>(grab->width()),
                                   static_cast<std::int32_t>(grab->height())});
        screen::give_back(std::move(*grab));
    }
    // A failed crop is reported after the block, so the grab is given back in that case too.
    if (!image) return image.error();
    const Clock::time_point copied = Clock::now();
    CaptureOutcome outcome{monitor,
                           mode,
                           std::move(*image),
                           std::nullopt,
                           std::move(source),
                           rect,
                           {},
                           mv_core::overlay::AfterCapture::None};
    // With the grab done 30 ms after the request and the copy at 42 ms, these are 30, 12 and 42.
    outcome.perf.grab_ms = ms_between(requested_at, grabbed);
    outcome.perf.crop_ms = ms_between(grabbed, copied);
    outcome.perf.total_ms = ms_between(requested_at, copied);
    return outcome;
}

void run_capture(CaptureMode mode, Clock::time_point requested_at, std::uint32_t countdown_secs,
                 const std::shared_ptr<SharedSettings>& settings, const GifRecorder& record_gif,
                 const EventCallback& callback) noexcept {
    const bool gif = mode.variant() == V::Gif;
    try {
        // One snapshot serves the whole capture, so settings changed meanwhile do not mix in;
        // report writes a new last region to the shared object.
        const ServiceSettings snap = settings->snapshot();
        if (const CaptureProbe probe = capture_probe.load()) probe(mode);
        if (countdown_secs > 0) {
            if (!count_down(countdown_secs, snap.countdown_label)) {
                return deliver(callback, {ServiceEvent::Cancelled{mode}});
            }
            requested_at = Clock::now();  // the timings start after the countdown
        }
        if (gif) return record(snap, record_gif, callback);
        report(mode, take_area(mode, requested_at, snap), *settings, callback);
    } catch (...) {
        // The function is noexcept, so an exception that got past here would end the program; it
        // is sent as a failure instead.
        deliver(callback,
                {ServiceEvent::Failed{mode, Error::other(gif ? "internal recording error"
                                                             : "internal capture error")}});
    }
}

}  // namespace mv_core::win::capture_service
