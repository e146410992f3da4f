// The capture service's hot keys under Wine: registering the nine, a key
// held elsewhere, presses during a capture, rapid presses and auto-repeat.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "mv-core/tests/win/capture_service/service_fixture.h"
#include "test-support/src/win/input_helper.h"

namespace mv_core::win::capture_service {
namespace {

using V = CaptureMode::Variant;

TEST_F(CaptureServiceTest, RegistersTheNineDefaultsAndReportsARepeatAsDuplicate) {
    const std::vector<HotkeyReport> first = register_defaults();
    ASSERT_EQ(first.size(), hotkey::kHotkeyActionCount);
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(debug_text(hotkey::kHotkeyActions[i]));
        EXPECT_EQ(first[i].action, hotkey::kHotkeyActions[i]);
        EXPECT_EQ(first[i].status, hotkey::HotkeyStatus::registered())
            << debug_text(first[i].status);
    }

    // Registering again drops the first set before taking the keys anew;
    // Text now repeats the region key.
    hotkey::HotkeyTexts texts = kDefaultTexts;
    texts[hotkey::hotkey_action_index(hotkey::HotkeyAction::Text)] = "PrintScreen";
    texts[hotkey::hotkey_action_index(hotkey::HotkeyAction::Steps)] = std::nullopt;
    const std::vector<HotkeyReport> second =
        service_->register_hotkeys(hotkey::hotkey_bindings(texts));
    ASSERT_EQ(second.size(), hotkey::kHotkeyActionCount);
    for (std::size_t i = 0; i < second.size(); ++i) {
        SCOPED_TRACE(debug_text(hotkey::kHotkeyActions[i]));
        const hotkey::HotkeyStatus expected =
            hotkey::kHotkeyActions[i] == hotkey::HotkeyAction::Text
                ? hotkey::HotkeyStatus::invalid("duplicate")
            : hotkey::kHotkeyActions[i] == hotkey::HotkeyAction::Steps
                ? hotkey::HotkeyStatus::disabled()
                : hotkey::HotkeyStatus::registered();
        EXPECT_EQ(second[i].status, expected) << debug_text(second[i].status);
    }
}

TEST_F(CaptureServiceTest, AKeyHeldElsewhereIsInUseAndTheOthersRegister) {
    const hotkey::Hotkey taken = *hotkey::Hotkey::parse("Ctrl+Alt+F9");
    ASSERT_TRUE(RegisterHotKey(nullptr, 77, taken.modifiers | MOD_NOREPEAT, taken.vk));
    hotkey::HotkeyTexts texts = kDefaultTexts;
    texts[hotkey::hotkey_action_index(hotkey::HotkeyAction::Fullscreen)] = "Ctrl+Alt+F9";
    const std::vector<HotkeyReport> reports =
        service_->register_hotkeys(hotkey::hotkey_bindings(texts));
    UnregisterHotKey(nullptr, 77);
    ASSERT_EQ(reports.size(), hotkey::kHotkeyActionCount);
    for (const HotkeyReport& report : reports) {
        SCOPED_TRACE(debug_text(report.action));
        EXPECT_EQ(report.status, report.action == hotkey::HotkeyAction::Fullscreen
                                     ? hotkey::HotkeyStatus::in_use()
                                     : hotkey::HotkeyStatus::registered());
    }
}

TEST_F(CaptureServiceTest, ARequestQueuedDuringAHotkeyCaptureRunsAfterIt) {
    ASSERT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
    ASSERT_TRUE(test_support::win::press_key("Print"));
    ASSERT_TRUE(wait_for_overlay());
    request(CaptureMode(V::AllMonitors));  // its wake-up is swallowed by the overlay
    Sleep(300);
    test_support::win::press_key("Escape");

    ASSERT_TRUE(next_event<ServiceEvent::Cancelled>());
    const auto* captured = next_event<ServiceEvent::Captured>(5s);
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->outcome->mode, CaptureMode(V::AllMonitors));

    // A registration queued during a hot-key capture is answered too.
    ASSERT_TRUE(test_support::win::press_key("Print"));
    ASSERT_TRUE(wait_for_overlay());
    std::jthread closer([] {
        Sleep(500);
        test_support::win::press_key("Escape");
    });
    EXPECT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
}

TEST_F(CaptureServiceTest, RapidPressesEachCaptureOrAreRefusedAndNeverLeaveAnOverlay) {
    ASSERT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
    constexpr int kPresses = 12;
    for (int i = 0; i < kPresses; ++i) {
        ASSERT_TRUE(test_support::win::press_key("ctrl+Print"));
        Sleep(150);
    }
    const std::vector<ServiceEvent> events = events_until_quiet(log_, 3s);
    ASSERT_GE(events.size(), 1u);
    EXPECT_LE(events.size(), static_cast<std::size_t>(kPresses));
    for (const ServiceEvent& event : events) {
        const auto* captured = event_as<ServiceEvent::Captured>(event);
        ASSERT_TRUE(captured);
        EXPECT_EQ(captured->outcome->mode, CaptureMode(V::Fullscreen));
    }
    EXPECT_FALSE(visible_overlay());

    // Presses of any capture key while an overlay is up are refused; Escape
    // closes it with one cancel, and the service takes the next press.
    ASSERT_TRUE(test_support::win::press_key("Print"));
    ASSERT_TRUE(wait_for_overlay());
    ASSERT_TRUE(
        test_support::win::xdotool("key Print sleep 0.1 key ctrl+Print sleep 0.1 key shift+Print "
                                   "sleep 0.1 key ctrl+shift+Print sleep 0.2 key Escape"));
    ASSERT_NO_FATAL_FAILURE(expect_only_a_cancel(CaptureMode(V::Region)));
    ASSERT_TRUE(test_support::win::press_key("ctrl+Print"));
    ASSERT_TRUE(next_event<ServiceEvent::Captured>());
}

TEST_F(CaptureServiceTest, AKeyHeldPastItsAutoRepeatCapturesOnceAndOpensNoOverlay) {
    // Wine fires a hot key on every auto-repeated key-down whatever
    // MOD_NOREPEAT asks. With Ctrl let go before Print Screen, the repeats
    // of Ctrl+Print Screen matched plain Print Screen and opened the overlay.
    ASSERT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
    const struct {
        const char* what;
        const char* keys;
    } cases[] = {
        {"Ctrl let go first",
         "keydown ctrl keydown Print sleep 0.2 keyup ctrl sleep 1.2 keyup Print"},
        {"Print let go first", "keydown ctrl keydown Print sleep 1.4 keyup Print keyup ctrl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test_support::win::xdotool(c.keys));
        const std::vector<ServiceEvent> events = events_until_quiet(log_, 2s);
        EXPECT_FALSE(visible_overlay());
        ASSERT_EQ(events.size(), 1u);
        const auto* captured = event_as<ServiceEvent::Captured>(events.front());
        ASSERT_TRUE(captured);
        EXPECT_EQ(captured->outcome->mode, CaptureMode(V::Fullscreen));
        // Let go, the key is a hot key again.
        ASSERT_TRUE(test_support::win::press_key("ctrl+Print"));
        ASSERT_TRUE(next_event<ServiceEvent::Captured>());
    }
}

}  // namespace
}  // namespace mv_core::win::capture_service
