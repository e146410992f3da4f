// The recorder under the Wine desktop with real X input from xdotool: the
// hooks see it as the user's, while SendInput from this process is
// injected and ignored.
#include "mv-core/src/win/steps/recorder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "mv-core/src/win/screen.h"
#include "test-support/src/win/input_helper.h"

namespace mv_core::win::steps {
namespace {

using namespace std::chrono_literals;
using mv_core::steps::StepAction;

// Collects the events of one recorder.
class Events {
public:
    RecorderCallback callback() {
        return std::make_shared<const std::function<void(RecorderEvent)>>(
            [this](RecorderEvent event) {
                std::lock_guard lock(mutex_);
                events_.push_back(std::move(event));
                changed_.notify_all();
            });
    }
    // Waits until `count` events have come, or 5 s.
    std::size_t wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 5s, [&] { return events_.size() >= count; });
        return events_.size();
    }
    std::vector<RecorderEvent> take() {
        std::lock_guard lock(mutex_);
        return std::move(events_);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<RecorderEvent> events_;
};

// A screen point on no window of this process (other tests' windows may
// linger); clicks there are the user's, on another program.
POINT free_point() {
    for (LONG y = 200; y < 1000; y += 97) {
        for (LONG x = 300; x < 1800; x += 131) {
            HWND hwnd = WindowFromPoint(POINT{x, y});
            HWND root = hwnd != nullptr ? GetAncestor(hwnd, GA_ROOT) : nullptr;
            DWORD pid = 0;
            if (root != nullptr) GetWindowThreadProcessId(root, &pid);
            if (pid != GetCurrentProcessId()) return {x, y};
        }
    }
    return {300, 200};
}

class StepRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        // Before any recorder: keys then go to another program's window, not to ours.
        point_ = free_point();
        ASSERT_TRUE(test_support::win::move_mouse(point_.x, point_.y));
        ASSERT_TRUE(test_support::win::xdotool("click 1"));
        test_support::win::pump_messages_for(600);
    }

    Result<StepRecorder> start_recorder(std::uint32_t limit = 100) {
        return start(
            RecorderOptions{"Recording steps", std::string("alt+shift+PrintScreen"), limit},
            events_.callback());
    }

    Events events_;
    POINT point_{};
};

const StepCapture* capture_of(const RecorderEvent& event) {
    const auto* step = std::get_if<RecorderEvent::Step>(&event.value);
    return step ? &step->capture : nullptr;
}

TEST_F(StepRecorderTest, AClickGivesAStepWithItsPointOnTheMonitor) {
    auto recorder = start_recorder();
    ASSERT_TRUE(recorder) << recorder.error().display();
    ASSERT_TRUE(test_support::win::xdotool("click 1"));
    ASSERT_GE(events_.wait_for(1), 1u);
    stop(*recorder);

    const auto events = events_.take();
    ASSERT_EQ(events.size(), 2u);
    const StepCapture* step = capture_of(events[0]);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->action,
              (StepAction{StepAction::Click{mv_core::steps::ClickButton::Left, false}}));
    ASSERT_TRUE(step->point);
    EXPECT_EQ(step->point->x, point_.x - step->monitor.x);
    EXPECT_EQ(step->point->y, point_.y - step->monitor.y);
    EXPECT_EQ(step->image.width(), static_cast<std::uint32_t>(step->monitor.w));
    EXPECT_EQ(step->image.height(), static_cast<std::uint32_t>(step->monitor.h));
    EXPECT_EQ(step->index, 0u);
    const auto* stopped = std::get_if<RecorderEvent::Stopped>(&events[1].value);
    ASSERT_NE(stopped, nullptr);
    EXPECT_FALSE(stopped->limit);
}

TEST_F(StepRecorderTest, CtrlCIsAStepAndTypingIsNot) {
    auto recorder = start_recorder();
    ASSERT_TRUE(recorder) << recorder.error().display();
    ASSERT_TRUE(test_support::win::xdotool("type --delay 30 hello"));
    // The typed keys reach the hook after xdotool returns; let them all
    // arrive before Ctrl goes down, or the last letters read as Ctrl+L, Ctrl+O.
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(test_support::win::press_key("ctrl+c"));
    events_.wait_for(1);
    std::this_thread::sleep_for(300ms);  // room for a wrong step from the typing
    stop(*recorder);

    // Focus moving between windows may add window steps; only the keys count here.
    std::vector<StepAction> actions;
    for (const RecorderEvent& event : events_.take()) {
        const StepCapture* step = capture_of(event);
        if (step == nullptr || std::holds_alternative<StepAction::Window>(step->action.value))
            continue;
        actions.push_back(step->action);
        EXPECT_FALSE(step->point);
    }
    EXPECT_EQ(actions, std::vector<StepAction>{StepAction{StepAction::Key{"Ctrl+C"}}});
}

TEST_F(StepRecorderTest, InputSentByThisProcessIsIgnored) {
    auto recorder = start_recorder();
    ASSERT_TRUE(recorder) << recorder.error().display();
    INPUT inputs[6] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    const WORD keys[] = {VK_CONTROL, 'C'};
    for (int i = 0; i < 2; ++i) {
        inputs[2 + i].type = INPUT_KEYBOARD;
        inputs[2 + i].ki.wVk = keys[i];
        inputs[5 - i].type = INPUT_KEYBOARD;
        inputs[5 - i].ki.wVk = keys[i];
        inputs[5 - i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    ASSERT_EQ(SendInput(6, inputs, sizeof(INPUT)), 6u);
    test_support::win::pump_messages_for(1500);
    stop(*recorder);

    const auto events = events_.take();
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(std::holds_alternative<RecorderEvent::Stopped>(events.back().value));
    for (const RecorderEvent& event : events) {
        const StepCapture* step = capture_of(event);
        EXPECT_TRUE(step == nullptr ||
                    std::holds_alternative<StepAction::Window>(step->action.value))
            << "an injected click or key made a step";
    }
}

TEST_F(StepRecorderTest, OneRecorderAtATimeAndTheLimitEndsIt) {
    auto first = start_recorder(1);
    ASSERT_TRUE(first) << first.error().display();
    EXPECT_TRUE(first->running());
    Events others;
    auto second = start(RecorderOptions{}, others.callback());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().display(), "step recorder already running");

    ASSERT_TRUE(test_support::win::press_key("ctrl+shift+s"));
    ASSERT_GE(events_.wait_for(2), 2u);
    const auto events = events_.take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(capture_of(events[0])->action, (StepAction{StepAction::Key{"Ctrl+Shift+S"}}));
    const auto* stopped = std::get_if<RecorderEvent::Stopped>(&events[1].value);
    ASSERT_NE(stopped, nullptr);
    EXPECT_TRUE(stopped->limit);

    // The limit ended the hook thread too: a new start succeeds before the old handle is stopped.
    bool started = false;
    for (int i = 0; i < 100 && !started; ++i) {
        auto again = start(RecorderOptions{}, others.callback());
        started = static_cast<bool>(again);
        if (!started) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(started);
    // The old handle knows its hook thread has ended, before it is stopped.
    EXPECT_FALSE(first->running());
    stop(*first);
}

TEST_F(StepRecorderTest, ItsOwnCallbackMayStopAndDestroyIt) {
    // The first step ends the recorder's life on its worker thread, which
    // cannot wait for itself; the worker still delivers Stopped, then ends.
    struct Shared {
        std::mutex mutex;
        std::unique_ptr<StepRecorder> recorder;
        std::promise<void> destroyed;
        std::promise<bool> stopped;
    };
    auto shared = std::make_shared<Shared>();
    std::unique_lock lock(shared->mutex);  // the callback waits until the recorder is stored
    auto started = start(
        RecorderOptions{"Recording steps", std::nullopt, 100},
        std::make_shared<const std::function<void(RecorderEvent)>>([shared](RecorderEvent event) {
            if (auto* end = std::get_if<RecorderEvent::Stopped>(&event.value))
                return shared->stopped.set_value(end->limit);
            std::unique_ptr<StepRecorder> last;
            {
                std::lock_guard held(shared->mutex);
                last = std::move(shared->recorder);
            }
            if (!last) return;
            stop(*last);
            last.reset();
            shared->destroyed.set_value();
        }));
    ASSERT_TRUE(started) << started.error().display();
    shared->recorder = std::make_unique<StepRecorder>(std::move(*started));
    lock.unlock();

    ASSERT_TRUE(test_support::win::press_key("ctrl+shift+s"));
    ASSERT_EQ(shared->destroyed.get_future().wait_for(5s), std::future_status::ready);
    auto stopped = shared->stopped.get_future();
    ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(stopped.get());
    // The hook thread was joined there: a new recorder starts at once.
    Events others;
    auto again = start(RecorderOptions{}, others.callback());
    EXPECT_TRUE(again) << again.error().display();
}

}  // namespace
}  // namespace mv_core::win::steps
