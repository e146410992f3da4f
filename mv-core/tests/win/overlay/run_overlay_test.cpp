// run_overlay over a real grab of the Wine desktop, with real X input.
#include "mv-core/src/win/overlay/run_overlay.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <string>
#include <thread>

#include "mv-core/src/win/overlay/window.h"
#include "mv-core/src/win/screen.h"
#include "mv-core/tests/win/clipboard_text.h"
#include "test-support/src/win/input_helper.h"

namespace mv_core::win::overlay {
namespace {

using mv_core::overlay::OverlayChoice;
using mv_core::overlay::OverlayOutcome;

// Runs the overlay over a fresh grab while `drive` acts once it shows; a
// driver that did not end it closes it after a few seconds.
OverlayOutcome run_with(const std::function<void()>& drive) {
    const Rect screen_rect = screen::virtual_screen();
    auto grab = screen::grab_rect(screen_rect, screen::IncludeCursor::No);
    EXPECT_TRUE(grab);
    // A plain return after EXPECT, because gtest's ASSERT macros need a function returning void.
    // The caller then compares a default outcome.
    if (!grab) return {};
    std::atomic<bool> done = false;
    // run_overlay holds the calling thread until the overlay ends, so the input has to come from a
    // second thread. It polls up to 500 × 10 ms, about 5 seconds, for a visible window.
    std::jthread driver([&] {
        for (int i = 0; i < 500; ++i) {
            const HWND hwnd = FindWindowW(kClassName, nullptr);
            if (hwnd && IsWindowVisible(hwnd)) break;
            Sleep(10);
        }
        Sleep(200);
        drive();
        for (int i = 0; i < 300 && !done; ++i) Sleep(10);
        // Posted rather than sent, so the driver does not wait on the overlay's thread and can
        // still be joined.
        if (!done) PostMessageW(FindWindowW(kClassName, nullptr), WM_CLOSE, 0, 0);
    });
    auto outcome = run_overlay({screen::list_monitors(), {}, {}, *grab, screen_rect, std::nullopt});
    // Set before the join: otherwise the driver would sit out its 3 seconds and then post a
    // needless WM_CLOSE.
    done = true;
    driver.join();
    EXPECT_TRUE(outcome) << (outcome ? "" : outcome.error().display());
    return outcome ? *outcome : OverlayOutcome{};
}

TEST(RunOverlay, ReturnsTheDraggedRegionOfTheRealScreen) {
    test_support::win::move_mouse(40, 40);
    // Both end pixels count: 519 - 120 + 1 = 400 wide and 379 - 80 + 1 = 300 high.
    const OverlayOutcome outcome = run_with([] { test_support::win::drag(120, 80, 519, 379); });
    EXPECT_EQ(outcome.choice, OverlayChoice::of_region({120, 80, 400, 300}))
        << debug_text(outcome.choice);
    EXPECT_GT(outcome.show_ms, 0.0f);
}

TEST(RunOverlay, EscapeCancelsAndAllMonitorsKeyChooses) {
    EXPECT_EQ(run_with([] { test_support::win::press_key("Escape"); }).choice,
              OverlayChoice::cancelled());
    EXPECT_EQ(run_with([] { test_support::win::press_key("a"); }).choice,
              OverlayChoice::all_monitors());
}

TEST(RunOverlay, FChoosesTheMonitorUnderTheCursor) {
    const OverlayOutcome outcome = run_with([] {
        test_support::win::move_mouse(300, 300);
        test_support::win::press_key("f");
    });
    EXPECT_EQ(outcome.choice, OverlayChoice::of_monitor(0)) << debug_text(outcome.choice);
}

using test::clipboard_text;

TEST(RunOverlay, CPutsTheColourOfTheGrabbedPixelOnTheClipboard) {
    // Taken before the overlay appears, so the expected colour is the desktop's own and not
    // something the overlay drew.
    auto pixel = screen::grab_rect({300, 300, 1, 1}, screen::IncludeCursor::No);
    ASSERT_TRUE(pixel);
    const std::uint8_t* bgr = pixel->bits();
    // Eight characters: the hash, six hex digits and the terminating null.
    wchar_t expected[8];
    swprintf(expected, 8, L"#%02X%02X%02X", bgr[2], bgr[1], bgr[0]);
    // Emptied first, so a colour left by an earlier run cannot satisfy the last check.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    const OverlayOutcome outcome = run_with([] {
        test_support::win::move_mouse(300, 300);
        Sleep(100);
        test_support::win::press_key("c");
        // Leaves time for the copy before Escape. Copying does not end the overlay, so the outcome
        // is still a cancel.
        Sleep(300);
        test_support::win::press_key("Escape");
    });
    EXPECT_EQ(outcome.choice, OverlayChoice::cancelled());
    EXPECT_EQ(clipboard_text(), expected);
}

}  // namespace
}  // namespace mv_core::win::overlay
