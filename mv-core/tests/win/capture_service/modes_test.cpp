// The capture service's other ways in under Wine: direct captures, the
// countdown, a GIF recording and a scrolling capture.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mv-core/tests/win/capture_service/service_fixture.h"
#include "mv-core/tests/win/scrolling_page.h"
#include "test-support/src/win/input_helper.h"

namespace mv_core::win::capture_service {
namespace {

using V = CaptureMode::Variant;

// Captures that need no selection: each request is answered by one event, which is taken before
// the next request goes out, so an answer can't be matched to the wrong row.
TEST_F(CaptureServiceTest, DirectCapturesAndTheirFailures) {
    const struct {
        CaptureMode mode;
        std::optional<std::string> failure;  // none: captured
        CaptureSource source;
    } cases[] = {
        {CaptureMode::monitor(5), "screen capture failed: monitor 5 not found", {}},
        {CaptureMode::monitor(0), std::nullopt, CaptureSource::of_monitor(0)},
        {CaptureMode(V::Fullscreen), std::nullopt, CaptureSource::of_monitor(0)},
        {CaptureMode(V::AllMonitors), std::nullopt, CaptureSource::all_monitors()},
        {CaptureMode(V::Gif), std::nullopt, {}},  // handled below
    };
    for (const auto& c : cases) {
        if (c.mode.variant() == V::Gif) continue;
        SCOPED_TRACE(debug_text(c.mode));
        request(c.mode);
        std::optional<ServiceEvent> event = log_.next();
        ASSERT_TRUE(event);
        if (c.failure) {
            const auto* failed = event_as<ServiceEvent::Failed>(*event);
            ASSERT_TRUE(failed);
            EXPECT_EQ(failed->mode, c.mode);
            EXPECT_EQ(failed->error.display(), *c.failure);
            continue;
        }
        const auto* captured = event_as<ServiceEvent::Captured>(*event);
        ASSERT_TRUE(captured);
        EXPECT_EQ(captured->outcome->source, c.source);
        // The expected rectangle ties the test to a single 1920 × 1080 screen, where one monitor
        // and all monitors cover the same area.
        EXPECT_EQ(captured->outcome->rect, (Rect{0, 0, 1920, 1080}));
        EXPECT_EQ(captured->outcome->image.width(), 1920u);
        // No overlay was shown, so no time may be booked as selecting.
        EXPECT_EQ(captured->outcome->perf.select_ms, 0.0f);
    }
    EXPECT_FALSE(service_->settings()->snapshot().last_region);  // no region capture among them
}

// Polls for about 5 s (500 × 10 ms) and gives null when no countdown window turned up.
HWND wait_for_countdown() {
    for (int i = 0; i < 500; ++i) {
        if (const HWND hwnd = FindWindowW(L"MirvaneCountdown", nullptr)) return hwnd;
        Sleep(10);
    }
    return nullptr;
}

TEST_F(CaptureServiceTest, ACountdownComesFirstAndEscCancelsIt) {
    request(CaptureMode(V::Fullscreen), 1);
    EXPECT_TRUE(wait_for_countdown());
    const auto* captured = next_event<ServiceEvent::Captured>();
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->outcome->source, CaptureSource::of_monitor(0));
    // The timings start when the countdown ends, not when it was asked for.
    EXPECT_LT(captured->outcome->perf.grab_ms, 1000.0f);
    EXPECT_FALSE(FindWindowW(L"MirvaneCountdown", nullptr));

    // Ten seconds leave ample time for Escape. If it were ignored, the capture would still arrive
    // within the 15 s wait and fail as the wrong kind of event.
    request(CaptureMode(V::Fullscreen), 10);
    ASSERT_TRUE(wait_for_countdown());
    test_support::win::hold_key("Escape", 250);
    const auto* cancelled = next_event<ServiceEvent::Cancelled>();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->mode, CaptureMode(V::Fullscreen));
}

// Both ends of the drag are included, so 100 to 200 is 101 pixels and 100 to 150 is 51; each side
// then drops to the even number below.
TEST_F(CaptureServiceTest, GifRecordsTheChosenAreaUntilItsTimeLimit) {
    // The default settings record at 5 frames a second for 1 second.
    ASSERT_NO_FATAL_FAILURE(request_and_drag(CaptureMode(V::Gif), 100, 100, 200, 150));
    const auto* recorded = next_event<ServiceEvent::GifRecorded>(10s);
    ASSERT_TRUE(recorded);
    const GifOutcome& gif = *recorded->outcome;
    // 101 × 51 selected; a GIF's sides are made even.
    EXPECT_EQ(gif.width, 100u);
    EXPECT_EQ(gif.height, 50u);
    EXPECT_GE(gif.frames_written, 1u);
    EXPECT_GE(gif.duration_ms, 1000u);
    // The size is asserted first because the next check reads six bytes from the start.
    ASSERT_GE(gif.gif.size(), 6u);
    EXPECT_EQ(std::string(gif.gif.begin(), gif.gif.begin() + 6), "GIF89a");
    // 0x3B is the GIF trailer, so the file was finished and not cut off at the time limit.
    EXPECT_EQ(gif.gif.back(), 0x3B);
}

// The page shows 200 of its 600 rows at a time, so the full content can only come from joining
// several views.
TEST_F(CaptureServiceTest, ScrollingStitchesTheSelectedPageWithoutTouchingTheLastRegion) {
    const image::Image content = test::page_content(260, 600);
    test::ScrollingPage page(content, {600, 300, 260, 200});
    ASSERT_TRUE(page.ok());
    test_support::win::pump_messages_for(300);
    test_support::win::move_mouse(50, 50);

    // The drag matches the page's rectangle exactly: 600 to 859 is 260 columns and 300 to 499 is
    // 200 rows.
    ASSERT_NO_FATAL_FAILURE(request_and_drag(CaptureMode(V::Scrolling), 600, 300, 859, 499));
    const auto* captured = next_event<ServiceEvent::Captured>(60s);
    ASSERT_TRUE(captured);
    const CaptureOutcome& outcome = *captured->outcome;
    EXPECT_EQ(outcome.mode, CaptureMode(V::Scrolling));
    // Position and width are those of the selection, but the height is that of the stitched image:
    // 600 rows, not the 200 selected.
    EXPECT_EQ(outcome.rect, (Rect{600, 300, 260, 600})) << page.wheel_messages() << " wheels";
    EXPECT_EQ(outcome.notice, std::nullopt);
    EXPECT_EQ(outcome.source, CaptureSource::region());
    EXPECT_EQ(outcome.monitor, std::optional<std::uint64_t>(0));
    EXPECT_TRUE(test::same_colours(outcome.image, content));
    // A scrolling capture books no grab time; its cost shows in the total alone.
    EXPECT_EQ(outcome.perf.grab_ms, 0.0f);
    EXPECT_GT(outcome.perf.total_ms, 0.0f);
    EXPECT_FALSE(service_->settings()->snapshot().last_region);  // a scrolled area is no region
}

}  // namespace
}  // namespace mv_core::win::capture_service
