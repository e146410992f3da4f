// The countdown and the bubble as real windows on the Wine desktop.
#include "mv-core/src/win/countdown.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "test-support/src/win/input_helper.h"

namespace mv_core::win::countdown {
namespace {

// RECT's right and bottom lie just past the last pixel, so plain differences give the size: left
// 1800 and right 1896 make a width of 96. A null or destroyed window gives nullopt, so a failed
// lookup can be passed straight in.
std::optional<Rect> window_rect(HWND window) {
    RECT r;
    if (!window || !GetWindowRect(window, &r)) return std::nullopt;
    return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

HWND find_countdown() { return FindWindowW(L"MirvaneCountdown", L"Mirvane"); }

// Watches, from another thread, for the countdown window while the test
// thread is blocked in it; optionally holds Esc once the window is up.
class CountdownWatcher {
public:
    explicit CountdownWatcher(bool press_escape)
        : thread_([this, press_escape] {
              // At most 500 polls of 10 ms, so the watcher gives up after about five seconds when
              // no window appears.
              for (int i = 0; i < 500 && !seen_; ++i) {
                  if (auto r = window_rect(find_countdown())) {
                      // rect_ is a plain field: it is written before seen_ is set and read only
                      // after the join in seen_rect, so the two threads never touch it at once.
                      rect_ = *r;
                      seen_ = true;
                  } else {
                      Sleep(10);
                  }
              }
              if (seen_ && press_escape) test_support::win::hold_key("Escape", 250);
          }) {}
    ~CountdownWatcher() {
        // Destroying a joinable std::thread ends the program, so a test that leaves early must
        // still join here. After seen_rect the thread is no longer joinable and this does nothing.
        if (thread_.joinable()) thread_.join();
    }
    CountdownWatcher(const CountdownWatcher&) = delete;
    CountdownWatcher& operator=(const CountdownWatcher&) = delete;

    // Blocks until the polling, and the key press if there is one, is over. Call it once per
    // watcher: a second join throws std::system_error.
    std::optional<Rect> seen_rect() {
        thread_.join();
        return seen_ ? std::optional<Rect>(rect_) : std::nullopt;
    }

private:
    Rect rect_;
    std::atomic<bool> seen_{false};
    std::thread thread_;  // last: it starts once the fields exist
};

// At 96 dpi the window is 96 square with a margin of 24, so x is 1920 - 96 - 24 = 1800. At 144 dpi
// these grow to 144 and 36, giving x = 200 + 1000 - 144 - 36 = 1020 and y = 136. The second area
// starts away from the origin, so a corner worked out without the area's offset fails.
TEST(Countdown, ReturnsTrueAfterItsTimeWithTheWindowInTheCorner) {
    const struct {
        Rect area;
        std::uint32_t dpi;
        Rect expected;
    } cases[] = {
        {{0, 0, 1920, 1080}, 96, {1800, 24, 96, 96}},
        {{200, 100, 1000, 700}, 144, {200 + 1000 - 144 - 36, 100 + 36, 144, 144}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        // Must exist before run_countdown blocks this thread, or nobody would see the window while
        // it is up.
        CountdownWatcher watcher(false);
        EXPECT_TRUE(run_countdown(1, c.area, c.dpi, "Esc to cancel"));
        EXPECT_EQ(watcher.seen_rect(), c.expected);
        EXPECT_EQ(find_countdown(), nullptr) << "the window outlived the countdown";
    }
}

TEST(Countdown, EscapeCancels) {
    CountdownWatcher watcher(true);
    // Ten seconds leave ample time to find the window and press Esc, so false comes from the key.
    EXPECT_FALSE(run_countdown(10, {0, 0, 1920, 1080}, 96, "Esc to cancel"));
    EXPECT_TRUE(watcher.seen_rect());
    EXPECT_EQ(find_countdown(), nullptr);
}

TEST(Countdown, ZeroSecondsShowsNothing) {
    CountdownWatcher watcher(false);
    EXPECT_TRUE(run_countdown(0, {0, 0, 1920, 1080}, 96, ""));
    // The watcher gives up after its polls; no window must have been seen.
    EXPECT_EQ(watcher.seen_rect(), std::nullopt);
}

TEST(Countdown, DropsThreadMessagesButPostsAQuitAgain) {
    constexpr UINT kWake = WM_APP + 1;
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), kWake, 0, 0));
    // Both messages wait before the countdown starts. The result must still be true: a quit is not
    // reported as a cancel by Esc.
    PostQuitMessage(7);
    EXPECT_TRUE(run_countdown(30, {0, 0, 1920, 1080}, 96, ""));

    int wakes = 0;
    std::optional<WPARAM> quit;
    MSG msg;
    // PeekMessageW, unlike GetMessageW, returns nonzero for WM_QUIT too, so the loop empties the
    // queue past it and the exit code can be read from wParam.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == kWake) ++wakes;
        if (msg.message == WM_QUIT) quit = msg.wParam;
    }
    EXPECT_EQ(wakes, 0);
    EXPECT_EQ(quit, std::optional<WPARAM>(7)) << "the quit was swallowed by the countdown";
}

// Records the clicks that reach it.
LRESULT CALLBACK count_clicks(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_LBUTTONDOWN) {
        // The test stores the counter's address only after the window exists. Messages sent during
        // creation find 0 here, so no other message may use the pointer.
        auto* clicks = reinterpret_cast<int*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        ++*clicks;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

TEST(Bubble, StandsInTheCornerPaintedAndLetsClicksThrough) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = count_clicks;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"MirvaneTestClickTarget";
    RegisterClassW(&wc);
    // Spans x 1700 to 1920 and y 0 to 200, which takes in the whole bubble, so a click let through
    // lands here.
    UniqueWindow below(CreateWindowExW(0, wc.lpszClassName, L"below", WS_POPUP | WS_VISIBLE, 1700,
                                       0, 220, 200, nullptr, nullptr, wc.hInstance, nullptr));
    ASSERT_TRUE(below);
    int clicks = 0;
    SetWindowLongPtrW(below.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&clicks));
    SetForegroundWindow(below.get());
    test_support::win::pump_messages_for(200);

    std::optional<Bubble> bubble = show_bubble({0, 0, 1920, 1080}, 96, 0, "frames");
    ASSERT_TRUE(bubble);
    EXPECT_EQ(window_rect(bubble->window()), (Rect{1800, 24, 96, 96}));
    // GetUpdateRect returns zero when nothing waits to be painted. No messages are pumped since
    // show_bubble, so the painting must have happened inside that call; the same goes for
    // show_number below.
    EXPECT_FALSE(GetUpdateRect(bubble->window(), nullptr, FALSE)) << "not painted on return";
    EXPECT_EQ(bubble->state().number, 0u);

    bubble->show_number(12);
    EXPECT_EQ(bubble->state().number, 12u);
    EXPECT_FALSE(GetUpdateRect(bubble->window(), nullptr, FALSE)) << "not repainted";

    // The bubble's centre: 1800 + 48 and 24 + 48.
    ASSERT_TRUE(test_support::win::xdotool("mousemove 1848 72 click 1"));
    test_support::win::pump_messages_for(300);
    EXPECT_EQ(clicks, 1) << "the click did not pass through the bubble";
    EXPECT_NE(GetForegroundWindow(), bubble->window());

    // Copied first, because the Bubble that hands it out is gone after the reset.
    const HWND window = bubble->window();
    bubble.reset();
    EXPECT_FALSE(IsWindow(window));
}

// The label's width as an independent measure: the bubble's face at its
// size, on the bubble's own DC.
int text_width(HWND window, const std::wstring& text, std::uint32_t dpi) {
    WindowDc dc(window);
    // Adding 48, half of 96, rounds to the nearest pixel: 11 at 96 dpi, and 16.5 up to 17 at 144.
    // The minus sign asks for the character height rather than the cell height.
    UniqueFont font(CreateFontW(-static_cast<int>((dpi * 11 + 48) / 96), 0, 0, 0, FW_NORMAL, FALSE,
                                FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                                L"Segoe UI"));
    SelectionScope select(dc.get(), font.get());
    RECT box{0, 0, 0, 0};
    // DT_CALCRECT only sizes the box and draws nothing, so measuring leaves the bubble's picture
    // alone.
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &box,
              DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    return box.right - box.left;
}

TEST(Bubble, IsWideEnoughForItsLabelAtEveryDpi) {
    const Rect area{0, 0, 1920, 1080};
    const struct {
        const char* label;
        const wchar_t* wide;
    } labels[] = {
        {"Recording \u00b7 Esc to stop", L"Recording \u00b7 Esc to stop"},
        {"Recording steps \u00b7 Ctrl+Shift+F9 to stop",
         L"Recording steps \u00b7 Ctrl+Shift+F9 to stop"},
        {"Aufnahme l\u00e4uft \u00b7 Esc zum Beenden",
         L"Aufnahme l\u00e4uft \u00b7 Esc zum Beenden"},
        {"\ub179\ud654 \uc911 \u00b7 Esc\ub85c \uc911\uc9c0",
         L"\ub179\ud654 \uc911 \u00b7 Esc\ub85c \uc911\uc9c0"},
    };
    for (const std::uint32_t dpi : {96u, 144u}) {
        const int side = static_cast<int>(dpi);
        const int margin = static_cast<int>((dpi * 24 + 48) / 96);
        for (const auto& l : labels) {
            SCOPED_TRACE(std::string(l.label) + " at " + std::to_string(dpi));
            std::optional<Bubble> bubble = show_bubble(area, dpi, 3, l.label);
            ASSERT_TRUE(bubble);
            const auto rect = window_rect(bubble->window());
            ASSERT_TRUE(rect);
            const int needed = text_width(bubble->window(), l.wide, dpi);
            EXPECT_GT(needed, 0);
            // Twelve pixels of padding on each side at 96 dpi make 24 in all, and 2 * 12 * 144 /
            // 96 = 36 at 144.
            EXPECT_GE(rect->w, needed + 2 * 12 * side / 96) << "the label is clipped";
            EXPECT_GE(rect->w, side);
            EXPECT_EQ(rect->h, side);
            // A longer label widens the bubble to the left; its right edge stays at 1896, or at
            // 1884 for 144 dpi.
            EXPECT_EQ(rect->x + rect->w, area.w - margin) << "not in the corner";
            EXPECT_EQ(rect->y, margin);
        }
    }
    // A short label keeps the square; one wider than the screen stops at its margins.
    std::optional<Bubble> square = show_bubble(area, 96, 3, "GIF");
    ASSERT_TRUE(square);
    EXPECT_EQ(window_rect(square->window()), (Rect{1800, 24, 96, 96}));
    // The label needs more than the screen has, so the width stops at 400 - 2 * 24 = 352.
    std::optional<Bubble> capped = show_bubble({0, 0, 400, 300}, 96, 3, std::string(200, 'W'));
    ASSERT_TRUE(capped);
    EXPECT_EQ(window_rect(capped->window()), (Rect{24, 24, 352, 96}));
}

}  // namespace
}  // namespace mv_core::win::countdown
