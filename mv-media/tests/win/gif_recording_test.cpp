// A real recording under the desktop: a window on a thread of its own
// changes colour every 100 ms while the recording grabs it at 10 fps.
#include "mv-media/src/win/gif_recording.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

#include "mv-core/src/win/handle.h"
#include "mv-media/tests/gif/gif_walk.h"

namespace mv_media::win::gif_recording {
namespace {

using mv_core::win::UniqueBrush;
using mv_core::win::UniqueWindow;

// Each colour differs from the one after it, and the last from the first, so every timer tick
// gives the recording a changed picture.
constexpr std::array<COLORREF, 4> kColours = {RGB(252, 4, 4), RGB(4, 252, 4), RGB(4, 4, 252),
                                              RGB(252, 252, 4)};
// Kept at file level because a window procedure has no parameter of its own to receive it through.
std::atomic<int> shown{0};

LRESULT CALLBACK blink_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept {
    switch (msg) {
        case WM_TIMER:
            // Runs 0, 1, 2, 3 and back to 0, so it stays a valid index into kColours.
            shown = (shown + 1) % static_cast<int>(kColours.size());
            // Only marks the window for painting; the message loop delivers WM_PAINT later. FALSE
            // skips erasing, as the brush covers the whole area anyway.
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint also clears the update region. Without it Windows would go on sending
            // WM_PAINT.
            HDC dc = BeginPaint(hwnd, &ps);
            UniqueBrush brush(CreateSolidBrush(kColours[shown]));
            FillRect(dc, &ps.rcPaint, brush.get());
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
}

// The blinking window and its message loop, until `done`.
void blink(const Rect& rect, std::atomic<bool>& ready, std::atomic<bool>& done) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = blink_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MirvaneTestBlink";
    RegisterClassW(&wc);
    // Topmost keeps other ordinary windows from covering the grabbed area, and a popup has no
    // frame, so the colour fills the rectangle to its edges. The window belongs to this thread,
    // which must also pump its messages and destroy it.
    UniqueWindow window(CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName,
                                        L"blink", WS_POPUP | WS_VISIBLE, rect.x, rect.y, rect.w,
                                        rect.h, nullptr, nullptr, wc.hInstance, nullptr));
    SetTimer(window.get(), 1, 100, nullptr);
    // Paints at once instead of through the loop, so the first colour is drawn before ready is
    // set.
    UpdateWindow(window.get());
    ready = true;
    MSG msg;
    while (!done) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        // PeekMessageW does not wait, so this sleep keeps the loop from spinning while done is
        // still noticed within a few milliseconds.
        Sleep(5);
    }
}

TEST(GifRecordingWin, RecordsABlinkingWindowAtTenFramesASecond) {
    const Rect area{300, 200, 160, 120};
    std::atomic<bool> ready{false}, done{false};
    // std::thread copies its arguments, so the two flags need std::ref to stay shared with the
    // test.
    std::thread painter(blink, area, std::ref(ready), std::ref(done));
    while (!ready) Sleep(10);
    Sleep(300);

    const DWORD started = GetTickCount();
    // Unsigned subtraction gives the right span even when the tick count wraps. Two seconds at 10
    // fps make about 20 grabs, hence the bounds of 15 and 20 below.
    auto stop_after_two_seconds = [&] { return GetTickCount() - started >= 2000; };
    const auto recording = record_gif(area, {0, 0, 1920, 1080}, 96, {"Recording", 10, 30, false},
                                      stop_after_two_seconds);
    done = true;
    // Joined before the first assertion: a failing ASSERT returns from the test, and destroying a
    // thread that is still joinable would end the process.
    painter.join();

    ASSERT_TRUE(recording) << recording.error();
    EXPECT_EQ(recording->width, 160u);
    EXPECT_EQ(recording->height, 120u);
    EXPECT_GE(recording->frames_written, 15u);
    EXPECT_LE(recording->frames_written, 20u);
    const auto frames = mv_media::gif::testing::walk_frames(recording->gif);
    ASSERT_EQ(frames.size(), recording->frames_written);
    for (const auto& frame : frames) {
        // Every changed frame is one of the painted colours, kept exactly
        // (they sit on colour-cell centres).
        const auto& colour = frame.table[0];
        // Packed like the entries of kColours, so the two compare as plain numbers.
        const COLORREF seen = RGB(colour.red, colour.green, colour.blue);
        EXPECT_NE(std::find(kColours.begin(), kColours.end(), seen), kColours.end())
            << int(colour.red) << "," << int(colour.green) << "," << int(colour.blue);
    }
}

}  // namespace
}  // namespace mv_media::win::gif_recording
