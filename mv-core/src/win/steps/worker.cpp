/*
 * Takes jobs one at a time, finds the window and screen point each concerns, grabs the monitor
 * there and hands image, window facts and action to the callback. A step counter supplies the
 * indexes and the count, which goes back to the hook thread as a message. A double click is
 * reported by index alone, without a grab. However the loop ends, the receiver side is closed and
 * the callback is then given Stopped.
 */
#include "mv-core/src/win/steps/worker.h"

#include <windows.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "mv-core/src/log/facade.h"
#include "mv-core/src/steps/step_counter.h"
#include "mv-core/src/win/screen.h"
#include "mv-core/src/win/steps/trace.h"
#include "mv-core/src/win/threads/message_thread.h"
#include "mv-core/src/win/window.h"

namespace mv_core::win::steps {
namespace {

constexpr std::string_view kTarget = "mv_core::win::steps";
using mv_core::steps::JobKind;
using mv_core::steps::StepAction;

HWND root_at(Point point) {
    HWND hwnd = WindowFromPoint(POINT{point.x, point.y});
    if (hwnd == nullptr) return nullptr;
    HWND root = GetAncestor(hwnd, GA_ROOT);
    return root != nullptr ? root : hwnd;
}

Point cursor_point() {
    POINT p{};
    if (!GetCursorPos(&p)) return {};
    return {p.x, p.y};
}

// The centre of the window's frame, else the cursor.
Point window_point(HWND hwnd) {
    if (hwnd == nullptr || !IsWindow(hwnd)) return cursor_point();
    const auto frame = window::frame_rect(hwnd);
    if (!frame || frame->w <= 0 || frame->h <= 0) return cursor_point();
    // Halves round down: a frame at x = 100 with width 801 gives 500.
    return {frame->x + frame->w / 2, frame->y + frame->h / 2};
}

// The window may have closed since its job was queued; the step then goes out with empty facts.
mv_core::window::WindowInfo facts_of(HWND hwnd) {
    if (hwnd == nullptr || !IsWindow(hwnd)) return {};
    return window::window_info(hwnd);
}

struct Located {
    HWND window = nullptr;
    Point point;
    StepAction action;
    std::optional<Point> click;
};

// Looks the window up when the job is worked off, not when the input happened, so a key step
// describes whatever is in front by then. A DoubleClick must not get here: std::get would throw on
// it.
Located locate(const StepJob& job) {
    if (const auto* click = std::get_if<StepJob::Click>(&job.value)) {
        return {root_at(click->point),
                click->point,
                {StepAction::Click{click->button, false}},
                click->point};
    }
    if (const auto* key = std::get_if<StepJob::Key>(&job.value)) {
        HWND foreground = GetForegroundWindow();
        return {foreground, window_point(foreground), {StepAction::Key{key->name}}, std::nullopt};
    }
    const auto& change = std::get<StepJob::Window>(job.value);
    // Gives a window that has just come to the front time to draw before it is grabbed; jobs
    // arriving meanwhile wait in the channel.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    HWND hwnd = reinterpret_cast<HWND>(change.hwnd);
    return {hwnd, window_point(hwnd), {StepAction::Window{}}, std::nullopt};
}

void post(std::uint32_t thread, UINT message, WPARAM wparam) {
    PostThreadMessageW(thread, message, wparam,
                       0);  // fails silently once the hook thread has ended
}

}  // namespace

std::optional<StepImage> grab_step_image(std::int32_t x, std::int32_t y) {
    const auto monitors = screen::list_monitors();
    const screen::MonitorInfo* monitor = screen::monitor_at(monitors, x, y);
    if (monitor == nullptr) return std::nullopt;
    auto grab = screen::grab_rect(monitor->rect, screen::IncludeCursor::No);
    if (!grab) return std::nullopt;
    // The crop counts from the grabbed image's own corner, so it starts at 0,0 wherever the
    // monitor lies on the desktop.
    auto copy = grab->crop(Rect{0, 0, monitor->rect.w, monitor->rect.h});
    if (!copy) return std::nullopt;
    return StepImage{std::move(*copy), monitor->rect, monitor->dpi};
}

void worker_thread_main(std::shared_ptr<JobChannel> jobs, RecorderOptions options,
                        RecorderCallback callback, std::uint32_t hook_thread) noexcept {
    // Stays false when recording is stopped or fails, so Stopped can tell those ends from a
    // reached limit.
    bool limit = false;
    try {
        threads::message_thread::prepare_current_thread(L"mv-steps-worker");
        mv_core::steps::StepCounter counter(options.limit);
        while (auto job = jobs->receive()) {
            trace("worker: job");
            if (std::holds_alternative<StepJob::DoubleClick>(job->value)) {
                // Without an index from the counter the double click is dropped silently.
                if (auto index = counter.double_click())
                    (*callback)({RecorderEvent::DoubleClick{*index}});
                continue;
            }
            const JobKind kind = std::holds_alternative<StepJob::Click>(job->value) ? JobKind::Click
                                 : std::holds_alternative<StepJob::Key>(job->value)
                                     ? JobKind::Key
                                     : JobKind::Window;
            Located located = locate(*job);
            mv_core::window::WindowInfo window = facts_of(located.window);
            auto grabbed = grab_step_image(located.point.x, located.point.y);
            if (!grabbed) {
                log::log_warn(kTarget, "step recorder: grab failed");
                // A failed grab costs this one step; the counter is told and recording goes on.
                counter.dropped();
                continue;
            }
            trace("worker: step grabbed");
            std::optional<Point> point;
            if (located.click) {
                // From screen to image coordinates: a click at (2000, 300) on a monitor whose
                // corner is (1920, 0) becomes (80, 300). Key and window steps have no point.
                point = Point{located.click->x - grabbed->monitor.x,
                              located.click->y - grabbed->monitor.y};
            }
            // Counted before the callback runs, because the step carries its index.
            const auto delivered = counter.delivered(kind);
            (*callback)({RecorderEvent::Step{
                StepCapture{std::move(grabbed->image), std::move(window), std::move(located.action),
                            grabbed->monitor, point, delivered.index, grabbed->dpi}}});
            // Sent after the callback has returned, so the bubble shows a step only once it was
            // handed over.
            post(hook_thread, kCountMessage, delivered.count);
            if (delivered.limit_reached) {
                // The worker ends the hook thread itself here. Jobs still queued are not
                // delivered; close_receiver discards them.
                post(hook_thread, WM_QUIT, 0);
                limit = true;
                break;
            }
        }
    } catch (const std::exception& e) {
        log::log_error(kTarget, std::string("step recorder worker: ") + e.what());
    } catch (...) {
        log::log_error(kTarget, "step recorder worker: unknown failure");
    }
    // After the limit or a failure the hook thread may still be sending; from here its jobs are
    // dropped instead of piling up.
    jobs->close_receiver();
    // Needs its own try: the callback may throw again, and an exception leaving this noexcept
    // function would end the process.
    try {
        (*callback)({RecorderEvent::Stopped{limit}});
    } catch (...) {
        log::log_error(kTarget, "step recorder worker: the stop event failed");
    }
}

}  // namespace mv_core::win::steps
