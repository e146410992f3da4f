// The capture service under Wine when a capture or the event callback throws.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <variant>

#include "mv-core/src/win/capture_service/executor.h"
#include "mv-core/tests/win/capture_service/service_fixture.h"
#include "test-support/src/win/input_helper.h"

namespace mv_core::win::capture_service {
namespace {

using V = CaptureMode::Variant;

// The probe throws for the all-monitors mode alone; a capture in another mode passes through it
// untouched.
void fail_all_monitors(const CaptureMode& mode) {
    if (mode.variant() == V::AllMonitors) throw std::runtime_error("injected");
}

TEST_F(CaptureServiceTest, AFaultInACaptureIsReportedAndTheServiceGoesOn) {
    ASSERT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
    set_capture_probe(fail_all_monitors);
    ASSERT_TRUE(test_support::win::press_key("ctrl+shift+Print"));
    std::optional<ServiceEvent> event = log_.next();
    // Cleared before the event is checked, because a failing ASSERT returns at once and would
    // leave the probe set.
    set_capture_probe(nullptr);
    ASSERT_TRUE(event);
    const auto* failed = event_as<ServiceEvent::Failed>(*event);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->mode, CaptureMode(V::AllMonitors));
    EXPECT_EQ(failed->error, Error::other("internal capture error"));

    // The same key with no probe has to capture, which shows that the service thread and its hot
    // keys outlived the exception.
    ASSERT_TRUE(test_support::win::press_key("ctrl+shift+Print"));
    ASSERT_TRUE(next_event<ServiceEvent::Captured>());
}

TEST_F(CaptureServiceTest, AThrowingCallbackDoesNotEndTheService) {
    // Atomic because the callback raises it on the service's thread while the test thread polls
    // it.
    std::atomic<int> calls = 0;
    service_->stop();
    auto started =
        start(ServiceSettings{}, mv_media::win::gif_recording::record_gif, [&](ServiceEvent) {
            // Counted before the throw, so a call that ends in an exception still shows.
            ++calls;
            throw std::runtime_error("callback");
        });
    ASSERT_TRUE(started);
    ServiceHandle& service = *started;
    ASSERT_EQ(service.register_hotkeys(hotkey::hotkey_bindings(kDefaultTexts)).size(),
              hotkey::kHotkeyActionCount);
    test_support::win::press_key("alt+shift+Print");  // steps: one event, no capture
    for (int i = 0; i < 500 && calls < 1; ++i) Sleep(10);
    // This second event can arrive only if the first throw left the service running.
    service.send({ServiceRequest::Capture{0, Clock::now(), CaptureMode(V::AllMonitors)}});
    for (int i = 0; i < 500 && calls < 2; ++i) Sleep(10);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace mv_core::win::capture_service
