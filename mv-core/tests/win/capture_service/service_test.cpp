// The capture service under Wine with real X input: hot keys pressed with
// xdotool reach the service thread, the overlay is driven by the mouse.
#include "mv-core/src/win/capture_service/service.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "mv-core/src/hotkey/binding.h"
#include "mv-core/src/win/capture_service/executor.h"
#include "mv-core/src/win/overlay/window.h"
#include "mv-core/tests/win/helper_process.h"
#include "mv-core/tests/win/scrolling_page.h"
#include "mv-core/tests/win/test_window.h"
#include "mv-media/src/win/gif_recording.h"
#include "test-support/src/win/input_helper.h"

namespace mv_core::win::capture_service {

using namespace mv_core::capture_service;  // the records and rules of a capture
namespace {

using namespace std::chrono_literals;
using V = CaptureMode::Variant;

// One text per action, in the order that hotkey_action_index counts, so the tests can replace a
// single entry by its action. The order matters: the tests press Ctrl+Print Screen, the third, for
// the full screen and Alt+Shift+Print Screen, the eighth, for steps.
const hotkey::HotkeyTexts kDefaultTexts = {
    "PrintScreen",
    "Alt+PrintScreen",
    "Ctrl+PrintScreen",
    "Ctrl+Shift+PrintScreen",
    "Shift+PrintScreen",
    "Ctrl+Alt+PrintScreen",
    "Shift+Win+T",
    "Alt+Shift+PrintScreen",
    "Ctrl+Alt+Shift+PrintScreen",
};

// Collects the service's events from its thread.
class EventLog {
public:
    // The returned function keeps a pointer to this log, so the log has to outlive the service
    // that calls it and must not move meanwhile.
    EventCallback callback() {
        return [this](ServiceEvent event) {
            {
                std::lock_guard lock(mutex_);
                events_.push_back(std::move(event));
            }
            // Notified after the lock is released, so that the woken test thread doesn't run
            // straight into a mutex still held here.
            changed_.notify_all();
        };
    }
    // The oldest event not yet taken; none after `timeout`.
    std::optional<ServiceEvent> next(std::chrono::milliseconds timeout = 15s) {
        std::unique_lock lock(mutex_);
        // The condition is checked before waiting and after each wake-up: an event that came
        // earlier is returned at once, and a spurious wake-up doesn't end the wait.
        if (!changed_.wait_for(lock, timeout, [&] { return !events_.empty(); })) return {};
        ServiceEvent event = std::move(events_.front());
        // Taking from the front keeps the order of arrival, which the tests with several events
        // rely on. Shifting the rest costs little for the handful of events a test makes.
        events_.erase(events_.begin());
        return event;
    }
    // A count for this moment only, as the service's thread may add an event right after. A test
    // that wants to prove silence has to sleep first.
    std::size_t waiting() {
        std::lock_guard lock(mutex_);
        return events_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ServiceEvent> events_;
};

// FindWindowW also finds hidden windows, so existence alone doesn't mean that the user sees an
// overlay; a hidden one counts as none here.
HWND visible_overlay() {
    const HWND hwnd = FindWindowW(overlay::kClassName, nullptr);
    return hwnd && IsWindowVisible(hwnd) ? hwnd : nullptr;
}

// Looks up to 1000 times, 10 ms apart, so it gives up after about 10 s. Input sent before this
// returns true could reach whatever window had the focus before the overlay.
bool wait_for_overlay() {
    for (int i = 0; i < 1000; ++i) {
        if (visible_overlay()) {
            Sleep(300);  // let it take the foreground
            return true;
        }
        Sleep(10);
    }
    return false;
}

std::uint32_t rgb_at(const image::Image& image, std::uint32_t x, std::uint32_t y) {
    // Pixels are four bytes each, row after row without padding. For (199, 149) in an image 200
    // wide the offset is (149 × 200 + 199) × 4 = 119996, the last pixel of 150 rows. Widening y
    // first keeps the product out of 32-bit arithmetic.
    const auto p = image.pixels().subspan((std::size_t{y} * image.width() + x) * 4, 4);
    // The bytes are stored blue, green, red, and the fourth is ignored: 0x10, 0x20, 0x30 become
    // 0x302010.
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// Each test gets a fresh service with its own settings and log, so a last region or an untaken
// event can't carry over. The tests act on the service through hot keys or requests and then read
// what it reports from the log.
class CaptureServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServiceSettings settings;
        settings.overlay.hint = "Drag to capture";
        auto started =
            start(std::move(settings), mv_media::win::gif_recording::record_gif, log_.callback());
        // A fatal failure here makes GoogleTest skip the test body, so the tests may use service_
        // without checking it.
        ASSERT_TRUE(started) << started.error().display();
        service_.emplace(std::move(*started));
    }
    void TearDown() override {
        // TearDown runs even when SetUp failed, and then there is no service to stop.
        if (service_) service_->stop();
    }

    // Returns once the service has answered, so a test may press a key right after it. It gives
    // one report per action, including those whose key was not taken.
    std::vector<HotkeyReport> register_defaults() {
        return service_->register_hotkeys(hotkey::hotkey_bindings(kDefaultTexts));
    }
    void request(CaptureMode mode, std::uint32_t delay_secs = 0) {
        // The time of asking travels with the request; a delay of 0 means no countdown.
        service_->send({ServiceRequest::Capture{delay_secs, Clock::now(), mode}});
    }

    // Declared before the service so that it is destroyed after it: the callback points into this
    // log until the service is gone.
    EventLog log_;
    std::optional<ServiceHandle> service_;
};

TEST_F(CaptureServiceTest, RegistersTheNineDefaultsAndReportsARepeatAsDuplicate) {
    const std::vector<HotkeyReport> first = register_defaults();
    ASSERT_EQ(first.size(), hotkey::kHotkeyActionCount);
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(debug_text(hotkey::kHotkeyActions[i]));
        // The reports come in the order of kHotkeyActions, which lets the second round below work
        // out its expectations by index.
        EXPECT_EQ(first[i].action, hotkey::kHotkeyActions[i]);
        EXPECT_EQ(first[i].status, hotkey::HotkeyStatus::registered())
            << debug_text(first[i].status);
    }

    // Registering again drops the first set before taking the keys anew;
    // Text now repeats the region key.
    hotkey::HotkeyTexts texts = kDefaultTexts;
    // The region action comes earlier in the table and keeps the key; the later action with the
    // same text is the one refused.
    texts[hotkey::hotkey_action_index(hotkey::HotkeyAction::Text)] = "PrintScreen";
    // An action without a text is reported as disabled, not left out, so the count stays the same.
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
    // Windows gives a key combination to one registration at a time. With a null window this one
    // belongs to the test's thread, so the service's thread finds the key taken.
    ASSERT_TRUE(RegisterHotKey(nullptr, 77, taken.modifiers | MOD_NOREPEAT, taken.vk));
    hotkey::HotkeyTexts texts = kDefaultTexts;
    texts[hotkey::hotkey_action_index(hotkey::HotkeyAction::Fullscreen)] = "Ctrl+Alt+F9";
    const std::vector<HotkeyReport> reports =
        service_->register_hotkeys(hotkey::hotkey_bindings(texts));
    // The service has already answered, so the key can be released. Doing it before the assertions
    // keeps a failing one from leaving the key held.
    UnregisterHotKey(nullptr, 77);
    ASSERT_EQ(reports.size(), hotkey::kHotkeyActionCount);
    for (const HotkeyReport& report : reports) {
        SCOPED_TRACE(debug_text(report.action));
        EXPECT_EQ(report.status, report.action == hotkey::HotkeyAction::Fullscreen
                                     ? hotkey::HotkeyStatus::in_use()
                                     : hotkey::HotkeyStatus::registered());
    }
}

TEST_F(CaptureServiceTest, PrintScreenDragCapturesTheFrozenPixelsOnce) {
    ASSERT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
    // Optional, so that the window can be destroyed in the middle of the test while the overlay is
    // up.
    std::optional<test::PaintedWindow> painted;
    painted.emplace(Rect{200, 150, 400, 300});
    // The window belongs to this thread, so it gets painted only while its messages are pumped
    // here.
    test_support::win::pump_messages_for(200);
    test_support::win::move_mouse(50, 50);

    ASSERT_TRUE(test_support::win::press_key("Print"));
    ASSERT_TRUE(wait_for_overlay());
    painted.reset();  // the screen changes after the freeze
    test_support::win::pump_messages_for(200);
    // Both ends are included: 250 to 449 is 200 columns and 200 to 349 is 150 rows. The window is
    // gone by now, so its colours can only come from the image taken before the overlay opened.
    test_support::win::drag(250, 200, 449, 349);

    std::optional<ServiceEvent> event = log_.next();
    ASSERT_TRUE(event);
    auto* captured = std::get_if<ServiceEvent::Captured>(&event->value);
    ASSERT_TRUE(captured) << "event " << event->value.index();
    const CaptureOutcome& outcome = *captured->outcome;
    EXPECT_EQ(outcome.mode, CaptureMode(V::Region));
    EXPECT_EQ(outcome.rect, (Rect{250, 200, 200, 150}));
    EXPECT_EQ(outcome.source, CaptureSource::region());
    EXPECT_EQ(outcome.monitor, std::optional<std::uint64_t>(0));
    EXPECT_EQ(outcome.after, mv_core::overlay::AfterCapture::None);
    ASSERT_EQ(outcome.image.width(), 200u);
    ASSERT_EQ(outcome.image.height(), 150u);
    const test::Quadrants colours;
    // The selection's corners lie on different sides of the window's middle at (400, 300): (250,
    // 200) is left and above, (449, 349) right and below. Four matching colours thus rule out a
    // shifted, mirrored or flipped crop.
    EXPECT_EQ(rgb_at(outcome.image, 0, 0), colours.top_left);
    EXPECT_EQ(rgb_at(outcome.image, 199, 0), colours.top_right);
    EXPECT_EQ(rgb_at(outcome.image, 0, 149), colours.bottom_left);
    EXPECT_EQ(rgb_at(outcome.image, 199, 149), colours.bottom_right);
    const CapturePerf& perf = outcome.perf;
    EXPECT_GT(perf.grab_ms, 0.0f);
    // The time to the overlay includes the grab, so it can't be the shorter of the two.
    EXPECT_GE(perf.to_overlay_ms, perf.grab_ms);
    EXPECT_GT(perf.select_ms, 0.0f);
    // The total leaves out the time the user spends selecting; it counts only the work before the
    // overlay and the crop after it.
    EXPECT_FLOAT_EQ(perf.total_ms, perf.to_overlay_ms + perf.crop_ms);

    // The region is now the last region, even before anyone saved it.
    EXPECT_EQ(service_->settings()->snapshot().last_region, (Rect{250, 200, 200, 150}));
    // Gives a wrongly repeated event time to arrive before the log is checked.
    Sleep(300);
    EXPECT_EQ(log_.waiting(), 0u);  // exactly one event
    EXPECT_FALSE(FindWindowW(overlay::kClassName, nullptr));
}

TEST_F(CaptureServiceTest, PickingAnotherProgramsWindowGivesItsFacts) {
    // A window of another process, so that it is a snapping candidate.
    ASSERT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
    test::HelperProcess helper(L"window", L"300 250 500 350 MirvanePickMe");
    ASSERT_TRUE(helper.ready());
    // Parks the pointer away from the helper's window, so that picking it comes from the later
    // move and click.
    test_support::win::move_mouse(50, 50);
    ServiceSettings settings;
    settings.overlay.detect_windows = true;
    // Replaced while the service runs and before the press, so this overlay opens with window
    // detection on. The whole record is exchanged, which also drops the hint set in SetUp.
    service_->settings()->replace(settings);
    ASSERT_TRUE(test_support::win::press_key("Print"));
    ASSERT_TRUE(wait_for_overlay());
    // The pause between move and click lets the overlay follow the pointer to the window under
    // (500, 400) before the click picks it.
    test_support::win::xdotool("mousemove 500 400 sleep 0.2 click 1");

    std::optional<ServiceEvent> event = log_.next();
    ASSERT_TRUE(event);
    auto* captured = std::get_if<ServiceEvent::Captured>(&event->value);
    ASSERT_TRUE(captured) << "event " << event->value.index();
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
    std::optional<ServiceEvent> event = log_.next();
    ASSERT_TRUE(event);
    auto* cancelled = std::get_if<ServiceEvent::Cancelled>(&event->value);
    ASSERT_TRUE(cancelled) << "event " << event->value.index();
    EXPECT_EQ(cancelled->mode, CaptureMode(V::Region));
}

// The rows run through one service in turn, so the refused monitor 5 at the start also shows that
// a failure doesn't block the captures after it.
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
        // Recording needs a dragged area, which this loop of direct captures doesn't supply.
        if (c.mode.variant() == V::Gif) continue;
        SCOPED_TRACE(debug_text(c.mode));
        request(c.mode);
        std::optional<ServiceEvent> event = log_.next();
        ASSERT_TRUE(event);
        if (c.failure) {
            auto* failed = std::get_if<ServiceEvent::Failed>(&event->value);
            ASSERT_TRUE(failed) << "event " << event->value.index();
            EXPECT_EQ(failed->mode, c.mode);
            EXPECT_EQ(failed->error.display(), *c.failure);
            continue;
        }
        auto* captured = std::get_if<ServiceEvent::Captured>(&event->value);
        ASSERT_TRUE(captured) << "event " << event->value.index();
        EXPECT_EQ(captured->outcome->source, c.source);
        // Holds for a test display with one 1920 × 1080 monitor; with a second one the
        // all-monitors row would need a larger rectangle.
        EXPECT_EQ(captured->outcome->rect, (Rect{0, 0, 1920, 1080}));
        EXPECT_EQ(captured->outcome->image.width(), 1920u);
        EXPECT_EQ(captured->outcome->perf.select_ms, 0.0f);
    }
    EXPECT_FALSE(service_->settings()->snapshot().last_region);  // no region capture among them
}

// The two requests are the same, but the reported modes differ: the first falls back to a region
// selection and is reported as one, and the rectangle it stores lets the second run as a true
// last-region capture.
TEST_F(CaptureServiceTest, LastRegionWithoutOneOpensTheOverlayAsRegion) {
    request(CaptureMode(V::LastRegion));
    ASSERT_TRUE(wait_for_overlay());
    // Columns 100 to 199 and rows 100 to 149 give the 100 × 50 rectangle that the second request
    // must reproduce.
    test_support::win::drag(100, 100, 199, 149);
    std::optional<ServiceEvent> event = log_.next();
    ASSERT_TRUE(event);
    auto* captured = std::get_if<ServiceEvent::Captured>(&event->value);
    ASSERT_TRUE(captured) << "event " << event->value.index();
    EXPECT_EQ(captured->outcome->mode, CaptureMode(V::Region));
    EXPECT_EQ(captured->outcome->rect, (Rect{100, 100, 100, 50}));

    // With a last region it is taken directly, without an overlay.
    request(CaptureMode(V::LastRegion));
    // No drag is made for this request, so an overlay opened by mistake would leave the wait
    // without an event.
    event = log_.next();
    ASSERT_TRUE(event);
    captured = std::get_if<ServiceEvent::Captured>(&event->value);
    ASSERT_TRUE(captured) << "event " << event->value.index();
    EXPECT_EQ(captured->outcome->mode, CaptureMode(V::LastRegion));
    EXPECT_EQ(captured->outcome->rect, (Rect{100, 100, 100, 50}));
    EXPECT_EQ(captured->outcome->perf.overlay_ms, 0.0f);
}

TEST_F(CaptureServiceTest, GifRecordsTheChosenAreaUntilItsTimeLimit) {
    // The default settings record at 5 frames a second for 1 second.
    request(CaptureMode(V::Gif));
    ASSERT_TRUE(wait_for_overlay());
    test_support::win::drag(100, 100, 200, 150);
    // The recording ends by itself at its limit, so nothing is pressed; 10 s cover one second of
    // frames and the encoding.
    std::optional<ServiceEvent> event = log_.next(10s);
    ASSERT_TRUE(event);
    auto* recorded = std::get_if<ServiceEvent::GifRecorded>(&event->value);
    ASSERT_TRUE(recorded) << "event " << event->value.index();
    const GifOutcome& gif = *recorded->outcome;
    // 101 × 51 selected; a GIF's sides are made even.
    EXPECT_EQ(gif.width, 100u);
    EXPECT_EQ(gif.height, 50u);
    EXPECT_GE(gif.frames_written, 1u);
    // The time limit is a lower bound here, as a recording may run slightly past it but must not
    // stop short.
    EXPECT_GE(gif.duration_ms, 1000u);
    ASSERT_GE(gif.gif.size(), 6u);
    EXPECT_EQ(std::string(gif.gif.begin(), gif.gif.begin() + 6), "GIF89a");
    // The last byte of a complete GIF is its trailer, 0x3B. With the signature at the start it
    // shows that the recorder closed the file properly.
    EXPECT_EQ(gif.gif.back(), 0x3B);
}

// While an overlay is up the service is busy inside that capture, so what arrives meanwhile has to
// be picked up from the queue afterwards. The first half checks this for a capture request, the
// second for a registration, whose caller is blocked until it is answered.
TEST_F(CaptureServiceTest, ARequestQueuedDuringAHotkeyCaptureRunsAfterIt) {
    ASSERT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
    ASSERT_TRUE(test_support::win::press_key("Print"));
    ASSERT_TRUE(wait_for_overlay());
    request(CaptureMode(V::AllMonitors));  // its wake-up is swallowed by the overlay
    Sleep(300);
    test_support::win::press_key("Escape");

    std::optional<ServiceEvent> first = log_.next();
    ASSERT_TRUE(first);
    // The order is part of the check: the cancel of the open overlay first, then the request that
    // waited behind it.
    EXPECT_TRUE(std::holds_alternative<ServiceEvent::Cancelled>(first->value));
    std::optional<ServiceEvent> second = log_.next(5s);
    ASSERT_TRUE(second);
    auto* captured = std::get_if<ServiceEvent::Captured>(&second->value);
    ASSERT_TRUE(captured) << "event " << second->value.index();
    EXPECT_EQ(captured->outcome->mode, CaptureMode(V::AllMonitors));

    // A registration queued during a hot-key capture is answered too.
    ASSERT_TRUE(test_support::win::press_key("Print"));
    ASSERT_TRUE(wait_for_overlay());
    // Escape has to come from another thread, since register_defaults blocks this one until the
    // overlay closes. The half second lets the registration be queued first, and the jthread joins
    // itself when the test ends.
    std::jthread closer([] {
        Sleep(500);
        test_support::win::press_key("Escape");
    });
    EXPECT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
}

// Every event that arrives until none has come for `quiet`.
std::vector<ServiceEvent> events_until_quiet(EventLog& log, std::chrono::milliseconds quiet) {
    // The quiet time starts anew with each event, so a steady stream keeps this going. It always
    // costs at least one full `quiet` at the end, even when nothing arrives.
    std::vector<ServiceEvent> events;
    while (std::optional<ServiceEvent> event = log.next(quiet)) events.push_back(std::move(*event));
    return events;
}

TEST_F(CaptureServiceTest, RapidPressesEachCaptureOrAreRefusedAndNeverLeaveAnOverlay) {
    ASSERT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
    constexpr int kPresses = 12;
    // Twelve presses 150 ms apart come in under two seconds or so, fast enough for some to fall
    // into a running capture. How many do depends on the machine, so the test accepts from 1 to 12
    // events.
    for (int i = 0; i < kPresses; ++i) {
        ASSERT_TRUE(test_support::win::press_key("ctrl+Print"));
        Sleep(150);
    }
    const std::vector<ServiceEvent> events = events_until_quiet(log_, 3s);
    ASSERT_GE(events.size(), 1u);
    EXPECT_LE(events.size(), static_cast<std::size_t>(kPresses));
    for (const ServiceEvent& event : events) {
        auto* captured = std::get_if<ServiceEvent::Captured>(&event.value);
        ASSERT_TRUE(captured) << "event " << event.value.index();
        EXPECT_EQ(captured->outcome->mode, CaptureMode(V::Fullscreen));
    }
    EXPECT_FALSE(visible_overlay());

    // Presses of any capture key while an overlay is up are refused; Escape
    // closes it with one cancel, and the service takes the next press.
    ASSERT_TRUE(test_support::win::press_key("Print"));
    ASSERT_TRUE(wait_for_overlay());
    // Sent as one xdotool run so that the pauses hold and Escape surely comes last. The refused
    // presses include those for direct captures, which would otherwise show up as extra events.
    ASSERT_TRUE(
        test_support::win::xdotool("key Print sleep 0.1 key ctrl+Print sleep 0.1 key shift+Print "
                                   "sleep 0.1 key ctrl+shift+Print sleep 0.2 key Escape"));
    std::vector<ServiceEvent> after = events_until_quiet(log_, 2s);
    // A refused press makes no event of its own and isn't kept for later, so the cancel stands
    // alone.
    ASSERT_EQ(after.size(), 1u);
    auto* cancelled = std::get_if<ServiceEvent::Cancelled>(&after.front().value);
    ASSERT_TRUE(cancelled) << "event " << after.front().value.index();
    EXPECT_EQ(cancelled->mode, CaptureMode(V::Region));
    EXPECT_FALSE(visible_overlay());
    ASSERT_TRUE(test_support::win::press_key("ctrl+Print"));
    std::optional<ServiceEvent> next = log_.next();
    ASSERT_TRUE(next);
    EXPECT_TRUE(std::holds_alternative<ServiceEvent::Captured>(next->value));
}

TEST_F(CaptureServiceTest, AKeyHeldPastItsAutoRepeatCapturesOnceAndOpensNoOverlay) {
    // Wine fires a hot key on every auto-repeated key-down whatever
    // MOD_NOREPEAT asks. With Ctrl let go before Print Screen, the repeats
    // of Ctrl+Print Screen matched plain Print Screen and opened the overlay.
    ASSERT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
    // Both cases hold Print Screen for 1.4 s, long enough for auto-repeat to begin; they differ in
    // which key is released first. In the first, Ctrl goes up after 0.2 s and Print Screen repeats
    // alone for another 1.2 s.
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
        // Two quiet seconds after the release would let a late repeat show itself as a second
        // event.
        const std::vector<ServiceEvent> events = events_until_quiet(log_, 2s);
        EXPECT_FALSE(visible_overlay());
        ASSERT_EQ(events.size(), 1u);
        auto* captured = std::get_if<ServiceEvent::Captured>(&events.front().value);
        ASSERT_TRUE(captured) << "event " << events.front().value.index();
        EXPECT_EQ(captured->outcome->mode, CaptureMode(V::Fullscreen));
        // Let go, the key is a hot key again.
        ASSERT_TRUE(test_support::win::press_key("ctrl+Print"));
        std::optional<ServiceEvent> next = log_.next();
        ASSERT_TRUE(next);
        EXPECT_TRUE(std::holds_alternative<ServiceEvent::Captured>(next->value));
    }
}

// A window of its own thread that takes the foreground over and over for
// `span`, as a program's window does when it shows up, and then stays.
class ForegroundTaker {
public:
    // The window is created inside the thread because its messages go to the thread that made it,
    // and that thread has to pump them. `span` is copied into the lambda, as the constructor's
    // argument is gone while the thread still runs.
    explicit ForegroundTaker(std::chrono::milliseconds span)
        : thread_([span](std::stop_token stop) {
              test::PaintedWindow window(Rect{1500, 700, 300, 200});
              const auto end = std::chrono::steady_clock::now() + span;
              while (!stop.stop_requested()) {
                  if (std::chrono::steady_clock::now() < end) SetForegroundWindow(window.get());
                  // Keeps the window responsive and also paces the loop, so that it doesn't spin
                  // at full speed.
                  test_support::win::pump_messages_for(1);
              }
          }) {}

private:
    // Its destructor asks the loop to stop and joins it, so the window is gone before the next
    // ForegroundTaker is made.
    std::jthread thread_;
};

TEST_F(CaptureServiceTest, EscapeClosesAnOverlayWhoseForegroundAnotherWindowTook) {
    // Another window taking the foreground while the overlay opens (the
    // previous capture's card showing up) left the overlay under Wine with
    // neither the keys nor a deactivation: Escape did nothing, and it held
    // the service until a click.
    ASSERT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
    // Several spans, because how long the other window keeps grabbing decides at which point of
    // the overlay's opening it last succeeds.
    for (const auto span : {250ms, 350ms, 450ms}) {
        SCOPED_TRACE(span.count());
        const ForegroundTaker taker(span);
        // A head start, so that the other window is already taking the foreground when the request
        // arrives.
        Sleep(20);
        request(CaptureMode(V::Region));
        // Either outcome is accepted: an overlay on the screen, or one that lost the foreground,
        // closed and left its event in the log.
        ASSERT_TRUE(wait_for_overlay() || log_.waiting() > 0);
        // Longer than the longest span of 450 ms, so the other window has stopped taking the
        // foreground before Escape is sent.
        Sleep(500);
        // The overlay is up with the keys again, or a deactivation cancelled it.
        ASSERT_TRUE(test_support::win::press_key("Escape"));
        std::vector<ServiceEvent> events = events_until_quiet(log_, 2s);
        // One cancel in both outcomes: if a deactivation has already closed the overlay, the
        // Escape must not add a second.
        ASSERT_EQ(events.size(), 1u);
        auto* cancelled = std::get_if<ServiceEvent::Cancelled>(&events.front().value);
        ASSERT_TRUE(cancelled) << "event " << events.front().value.index();
        EXPECT_EQ(cancelled->mode, CaptureMode(V::Region));
        EXPECT_FALSE(visible_overlay());
    }
}

// Nobody answers the overlay here, so stop itself has to close it and end the capture in progress.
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
    // Stopping twice has to be harmless, as TearDown will stop this service once more.
    service_->stop();
}

// Tries 500 times, 10 ms apart, about 5 s in all. It doesn't ask whether the window is visible,
// unlike the search for the overlay.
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
    std::optional<ServiceEvent> event = log_.next();
    ASSERT_TRUE(event);
    auto* captured = std::get_if<ServiceEvent::Captured>(&event->value);
    ASSERT_TRUE(captured) << "event " << event->value.index();
    EXPECT_EQ(captured->outcome->source, CaptureSource::of_monitor(0));
    // The timings start when the countdown ends, not when it was asked for.
    EXPECT_LT(captured->outcome->perf.grab_ms, 1000.0f);
    EXPECT_FALSE(FindWindowW(L"MirvaneCountdown", nullptr));

    // With 10 s on the clock, Escape falls well within the countdown. The wait below lasts 15 s,
    // so an ignored Escape would end in a captured event and fail the check of its kind.
    request(CaptureMode(V::Fullscreen), 10);
    ASSERT_TRUE(wait_for_countdown());
    test_support::win::hold_key("Escape", 250);
    event = log_.next();
    ASSERT_TRUE(event);
    auto* cancelled = std::get_if<ServiceEvent::Cancelled>(&event->value);
    ASSERT_TRUE(cancelled) << "event " << event->value.index();
    EXPECT_EQ(cancelled->mode, CaptureMode(V::Fullscreen));
}

TEST_F(CaptureServiceTest, ScrollingStitchesTheSelectedPageWithoutTouchingTheLastRegion) {
    // The content is as wide as the page's window but three times as high, 600 rows against 200,
    // so it has to be scrolled to be captured whole.
    const image::Image content = test::page_content(260, 600);
    test::ScrollingPage page(content, {600, 300, 260, 200});
    ASSERT_TRUE(page.ok());
    test_support::win::pump_messages_for(300);
    test_support::win::move_mouse(50, 50);

    request(CaptureMode(V::Scrolling));
    ASSERT_TRUE(wait_for_overlay());
    // Covers the page exactly, from its first pixel (600, 300) to its last (859, 499), so nothing
    // from outside it is stitched in.
    test_support::win::drag(600, 300, 859, 499);
    // Scrolling takes many steps, so this wait is far longer than the usual 15 s.
    std::optional<ServiceEvent> event = log_.next(60s);
    ASSERT_TRUE(event);
    auto* captured = std::get_if<ServiceEvent::Captured>(&event->value);
    ASSERT_TRUE(captured) << "event " << event->value.index();
    const CaptureOutcome& outcome = *captured->outcome;
    EXPECT_EQ(outcome.mode, CaptureMode(V::Scrolling));
    // The rectangle keeps the place and width of the selection but takes the height of the result.
    // The count of wheel messages helps to see whether a short image came from too little
    // scrolling.
    EXPECT_EQ(outcome.rect, (Rect{600, 300, 260, 600})) << page.wheel_messages() << " wheels";
    EXPECT_EQ(outcome.notice, std::nullopt);
    EXPECT_EQ(outcome.source, CaptureSource::region());
    EXPECT_EQ(outcome.monitor, std::optional<std::uint64_t>(0));
    // Comparing with the source content finds a repeated or missing row at a seam, which the size
    // alone might not.
    EXPECT_TRUE(test::same_colours(outcome.image, content));
    EXPECT_EQ(outcome.perf.grab_ms, 0.0f);
    EXPECT_GT(outcome.perf.total_ms, 0.0f);
    EXPECT_FALSE(service_->settings()->snapshot().last_region);  // a scrolled area is no region
}

// Called with the mode of a capture about to run; it throws for all monitors and lets other modes
// pass, so the fault hits only the key pressed below.
void fail_all_monitors(const CaptureMode& mode) {
    if (mode.variant() == V::AllMonitors) throw std::runtime_error("injected");
}

TEST_F(CaptureServiceTest, AFaultInACaptureIsReportedAndTheServiceGoesOn) {
    ASSERT_EQ(register_defaults().size(), hotkey::kHotkeyActionCount);
    set_capture_probe(fail_all_monitors);
    ASSERT_TRUE(test_support::win::press_key("ctrl+shift+Print"));
    std::optional<ServiceEvent> event = log_.next();
    // Removed as soon as the event is in, ahead of assertions that could return early and leave it
    // set.
    set_capture_probe(nullptr);
    ASSERT_TRUE(event);
    auto* failed = std::get_if<ServiceEvent::Failed>(&event->value);
    ASSERT_TRUE(failed) << "event " << event->value.index();
    EXPECT_EQ(failed->mode, CaptureMode(V::AllMonitors));
    // The text of the exception, "injected", doesn't reach the event; the user gets a general
    // error instead.
    EXPECT_EQ(failed->error, Error::other("internal capture error"));

    ASSERT_TRUE(test_support::win::press_key("ctrl+shift+Print"));
    event = log_.next();
    ASSERT_TRUE(event);
    EXPECT_TRUE(std::holds_alternative<ServiceEvent::Captured>(event->value));
}

TEST_F(CaptureServiceTest, AThrowingCallbackDoesNotEndTheService) {
    std::atomic<int> calls = 0;
    // The fixture's service ends first, so that one service alone handles the keys. TearDown stops
    // it again, which does no harm.
    service_->stop();
    auto started =
        start(ServiceSettings{}, mv_media::win::gif_recording::record_gif, [&](ServiceEvent) {
            // Raised before the throw, or the call would go uncounted. The counter is atomic
            // because this runs on the service's thread.
            ++calls;
            throw std::runtime_error("callback");
        });
    ASSERT_TRUE(started);
    ServiceHandle& service = *started;
    ASSERT_EQ(service.register_hotkeys(hotkey::hotkey_bindings(kDefaultTexts)).size(),
              hotkey::kHotkeyActionCount);
    test_support::win::press_key("alt+shift+Print");  // steps: one event, no capture
    // Waits up to about 5 s for the first call before asking for more, so the capture below
    // reaches a service whose callback has already thrown.
    for (int i = 0; i < 500 && calls < 1; ++i) Sleep(10);
    service.send({ServiceRequest::Capture{0, Clock::now(), CaptureMode(V::AllMonitors)}});
    for (int i = 0; i < 500 && calls < 2; ++i) Sleep(10);
    // One call for the steps key and one for the capture. A service ended by the first exception
    // would leave the count at 1.
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace mv_core::win::capture_service
