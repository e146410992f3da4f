// The capture service's overlay under Wine, driven by the mouse and keys:
// a drag, a picked window, Escape, a stolen foreground, stopping.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "mv-core/tests/win/capture_service/service_fixture.h"
#include "mv-core/tests/win/helper_process.h"
#include "mv-core/tests/win/test_window.h"
#include "test-support/src/win/input_helper.h"

namespace mv_core::win::capture_service {
namespace {

using V = CaptureMode::Variant;

TEST_F(CaptureServiceTest, PrintScreenDragCapturesTheFrozenPixelsOnce) {
    ASSERT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
    std::optional<test::PaintedWindow> painted;
    painted.emplace(Rect{200, 150, 400, 300});
    test_support::win::pump_messages_for(200);
    test_support::win::move_mouse(50, 50);

    ASSERT_TRUE(test_support::win::press_key("Print"));
    ASSERT_TRUE(wait_for_overlay());
    painted.reset();  // the screen changes after the freeze
    test_support::win::pump_messages_for(200);
    test_support::win::drag(250, 200, 449, 349);

    const auto* captured = next_event<ServiceEvent::Captured>();
    ASSERT_TRUE(captured);
    const CaptureOutcome& outcome = *captured->outcome;
    EXPECT_EQ(outcome.mode, CaptureMode(V::Region));
    EXPECT_EQ(outcome.rect, (Rect{250, 200, 200, 150}));
    EXPECT_EQ(outcome.source, CaptureSource::region());
    EXPECT_EQ(outcome.monitor, std::optional<std::uint64_t>(0));
    EXPECT_EQ(outcome.after, mv_core::overlay::AfterCapture::None);
    ASSERT_EQ(outcome.image.width(), 200u);
    ASSERT_EQ(outcome.image.height(), 150u);
    const test::Quadrants colours;
    EXPECT_EQ(rgb_at(outcome.image, 0, 0), colours.top_left);
    EXPECT_EQ(rgb_at(outcome.image, 199, 0), colours.top_right);
    EXPECT_EQ(rgb_at(outcome.image, 0, 149), colours.bottom_left);
    EXPECT_EQ(rgb_at(outcome.image, 199, 149), colours.bottom_right);
    const CapturePerf& perf = outcome.perf;
    EXPECT_GT(perf.grab_ms, 0.0f);
    EXPECT_GE(perf.to_overlay_ms, perf.grab_ms);
    EXPECT_GT(perf.select_ms, 0.0f);
    EXPECT_FLOAT_EQ(perf.total_ms, perf.to_overlay_ms + perf.crop_ms);

    // The region is now the last region, even before anyone saved it.
    EXPECT_EQ(service_->settings()->snapshot().last_region, (Rect{250, 200, 200, 150}));
    Sleep(300);
    EXPECT_EQ(log_.waiting(), 0u);  // exactly one event
    EXPECT_FALSE(FindWindowW(overlay::kClassName, nullptr));
}

TEST_F(CaptureServiceTest, PickingAnotherProgramsWindowGivesItsFacts) {
    // A window of another process, so that it is a snapping candidate.
    ASSERT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
    test::HelperProcess helper(L"window", L"300 250 500 350 MirvanePickMe");
    ASSERT_TRUE(helper.ready());
    test_support::win::move_mouse(50, 50);
    ServiceSettings settings;
    settings.overlay.detect_windows = true;
    service_->settings()->replace(settings);
    ASSERT_TRUE(test_support::win::press_key("Print"));
    ASSERT_TRUE(wait_for_overlay());
    test_support::win::xdotool("mousemove 500 400 sleep 0.2 click 1");

    const auto* captured = next_event<ServiceEvent::Captured>();
    ASSERT_TRUE(captured);
    const CaptureOutcome& outcome = *captured->outcome;
    EXPECT_EQ(outcome.source.kind, CaptureSource::Kind::Window);
    EXPECT_EQ(outcome.source.window.title, "MirvanePickMe");
    EXPECT_FALSE(outcome.source.window.class_name.empty());
    EXPECT_EQ(outcome.image.width(), static_cast<std::uint32_t>(outcome.rect.w));
    EXPECT_FALSE(service_->settings()->snapshot().last_region);  // a window is no region
}

TEST_F(CaptureServiceTest, EscapeCancels) {
    ASSERT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
    ASSERT_TRUE(test_support::win::press_key("Print"));
    ASSERT_TRUE(wait_for_overlay());
    test_support::win::press_key("Escape");
    const auto* cancelled = next_event<ServiceEvent::Cancelled>();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->mode, CaptureMode(V::Region));
}

TEST_F(CaptureServiceTest, LastRegionWithoutOneOpensTheOverlayAsRegion) {
    ASSERT_NO_FATAL_FAILURE(request_and_drag(CaptureMode(V::LastRegion), 100, 100, 199, 149));
    const auto* captured = next_event<ServiceEvent::Captured>();
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->outcome->mode, CaptureMode(V::Region));
    EXPECT_EQ(captured->outcome->rect, (Rect{100, 100, 100, 50}));

    // With a last region it is taken directly, without an overlay.
    request(CaptureMode(V::LastRegion));
    captured = next_event<ServiceEvent::Captured>();
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->outcome->mode, CaptureMode(V::LastRegion));
    EXPECT_EQ(captured->outcome->rect, (Rect{100, 100, 100, 50}));
    EXPECT_EQ(captured->outcome->perf.overlay_ms, 0.0f);
}

// A window of its own thread that takes the foreground over and over for
// `span`, as a program's window does when it shows up, and then stays.
class ForegroundTaker {
public:
    explicit ForegroundTaker(std::chrono::milliseconds span)
        : thread_([span](std::stop_token stop) {
              test::PaintedWindow window(Rect{1500, 700, 300, 200});
              const auto end = std::chrono::steady_clock::now() + span;
              while (!stop.stop_requested()) {
                  if (std::chrono::steady_clock::now() < end) SetForegroundWindow(window.get());
                  test_support::win::pump_messages_for(1);
              }
          }) {}

private:
    std::jthread thread_;
};

TEST_F(CaptureServiceTest, EscapeClosesAnOverlayWhoseForegroundAnotherWindowTook) {
    // Another window taking the foreground while the overlay opens (the
    // previous capture's card showing up) left the overlay under Wine with
    // neither the keys nor a deactivation: Escape did nothing, and it held
    // the service until a click.
    ASSERT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
    for (const auto span : {250ms, 350ms, 450ms}) {
        SCOPED_TRACE(span.count());
        const ForegroundTaker taker(span);
        Sleep(20);
        request(CaptureMode(V::Region));
        ASSERT_TRUE(wait_for_overlay() || log_.waiting() > 0);
        Sleep(500);
        // The overlay is up with the keys again, or a deactivation cancelled it.
        ASSERT_TRUE(test_support::win::press_key("Escape"));
        ASSERT_NO_FATAL_FAILURE(expect_only_a_cancel(CaptureMode(V::Region)));
    }
}

TEST_F(CaptureServiceTest, StopDuringTheOverlayReturnsPromptly) {
    ASSERT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
    ASSERT_TRUE(test_support::win::press_key("Print"));
    ASSERT_TRUE(wait_for_overlay());
    const auto before = std::chrono::steady_clock::now();
    service_->stop();
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_LT(took, 5s);  // a hang, not a speed figure: the overlay would wait for the user
    EXPECT_FALSE(FindWindowW(overlay::kClassName, nullptr));
    // A stopped service answers nothing and takes no request.
    EXPECT_TRUE(service_->register_hotkeys(hotkey::hotkey_bindings(kDefaultTexts)).empty());
    service_->stop();
}

}  // namespace
}  // namespace mv_core::win::capture_service
