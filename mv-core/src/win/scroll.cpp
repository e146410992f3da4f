#include "mv-core/src/win/scroll.h"

#include <optional>

#include "mv-core/src/scroll/settle.h"
#include "mv-core/src/scroll/steps.h"
#include "mv-core/src/scroll/stitch.h"
#include "mv-core/src/win/countdown.h"
#include "mv-core/src/win/screen.h"

namespace mv_core::win::scroll {

namespace {

using mv_core::scroll::StepOutcome;
using mv_core::scroll::StepPlan;
using screen::ScreenBitmap;

constexpr DWORD kParkPauseMs = 150;
constexpr DWORD kRestorePauseMs = 200;
constexpr int kNotchDelta = WHEEL_DELTA;

bool escape_down() { return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0; }

// Moves the cursor and keeps it there for `pause_ms`: an input event queued
// before the move can still land after it and undo it (Wine delivers the X
// crossing events of its own pointer warp late, with the old position).
void move_cursor(POINT to, DWORD pause_ms) {
    constexpr DWORD kCheckMs = 25;
    SetCursorPos(to.x, to.y);
    for (DWORD waited = 0; waited < pause_ms; waited += kCheckMs) {
        Sleep(kCheckMs);
        POINT at{};
        if (GetCursorPos(&at) && (at.x != to.x || at.y != to.y)) SetCursorPos(to.x, to.y);
    }
}

// Puts the cursor back where it was when the scope ends, however it ends.
class CursorRestore {
public:
    CursorRestore() noexcept : saved_(GetCursorPos(&at_) != FALSE) {}
    ~CursorRestore() {
        if (saved_) move_cursor(at_, kRestorePauseMs);
    }
    CursorRestore(const CursorRestore&) = delete;
    CursorRestore& operator=(const CursorRestore&) = delete;

private:
    POINT at_{};
    bool saved_;
};

Result<image::Image> grab(const Rect& area) {
    Result<ScreenBitmap> bitmap = screen::grab_rect(area, screen::IncludeCursor::No);
    if (!bitmap) return std::move(bitmap).error();
    return bitmap->crop(Rect{0, 0, area.w, area.h});  // the bitmap goes at once
}

void send_wheel(std::uint32_t notches, bool horizontal) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Content moves up on a negative wheel turn, left on a positive tilt.
    const LONG amount = static_cast<LONG>(notches) * (horizontal ? kNotchDelta : -kNotchDelta);
    input.mi.mouseData = static_cast<DWORD>(amount);
    input.mi.dwFlags = horizontal ? MOUSEEVENTF_HWHEEL : MOUSEEVENTF_WHEEL;
    SendInput(1, &input, sizeof input);
}

}  // namespace

Result<image::Image> grab_when_settled(const Rect& area, HWND bubble) {
    const mv_core::scroll::SettleHooks hooks{
        [&area] { return grab(area); },
        [bubble] {
            Sleep(static_cast<DWORD>(mv_core::scroll::kSettleInterval.count()));
            if (bubble) countdown::dispatch_paint(bubble);
        },
        [] { return std::chrono::steady_clock::now(); }};
    return mv_core::scroll::wait_until_settled(hooks);
}

Result<std::vector<image::Image>> run_scroll_capture(const Rect& area, const Rect& bubble_monitor,
                                                     std::uint32_t bubble_dpi,
                                                     const ScrollOptions& options,
                                                     mv_core::scroll::Stitcher* stitcher) {
    const CursorRestore cursor;
    // Wheel input goes to the content under the cursor.
    move_cursor(POINT{area.x + area.w / 2, area.y + area.h / 2}, kParkPauseMs);
    // Declared after the cursor scope: the bubble goes first.
    std::optional<countdown::Bubble> bubble =
        countdown::show_bubble(bubble_monitor, bubble_dpi, 1, options.label);
    const HWND bubble_window = bubble ? bubble->window() : nullptr;

    const std::int32_t span = options.horizontal ? area.w : area.h;
    const std::int32_t cross = options.horizontal ? area.h : area.w;
    StepPlan plan(static_cast<std::uint32_t>(std::max(span, 0)),
                  static_cast<std::uint32_t>(std::max(cross, 0)), options.max_frames);
    const mv_core::scroll::Direction direction = options.horizontal
                                                     ? mv_core::scroll::Direction::Horizontal
                                                     : mv_core::scroll::Direction::Vertical;

    std::optional<mv_core::scroll::Stitcher> comparing;  // when the caller stitches later
    if (!stitcher) stitcher = &comparing.emplace(direction);

    std::vector<image::Image> frames;
    Result<image::Image> first = grab_when_settled(area, bubble_window);
    if (!first) return std::move(first).error();
    stitcher->add(first->view());
    frames.push_back(std::move(*first));

    while (plan.may_step() && !escape_down()) {
        send_wheel(plan.notches(), options.horizontal);
        Result<image::Image> next = grab_when_settled(area, bubble_window);
        if (!next) return std::move(next).error();
        if (escape_down()) break;
        // The last kept frame against the new one, as compare_frames gives it.
        const StepOutcome outcome = plan.judge(stitcher->look(next->view()));
        if (outcome == StepOutcome::Drop) continue;
        if (outcome == StepOutcome::DropAndEnd) break;
        stitcher->keep();
        frames.push_back(std::move(*next));
        if (bubble) bubble->show_number(static_cast<std::uint32_t>(frames.size()));
        if (outcome == StepOutcome::KeepAndEnd) break;
    }
    return frames;
}

}  // namespace mv_core::win::scroll
