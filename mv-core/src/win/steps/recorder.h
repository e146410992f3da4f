#pragma once

// The step recorder: low-level mouse and keyboard hooks and a foreground
// timer on the hook thread "mv-steps-hooks", which turns clicks, key
// combinations and window changes into jobs; the worker thread
// "mv-steps-worker" grabs the monitor of each job and hands the step to the
// callback. At most one recorder runs in the process. The header speaks
// portable types only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/steps/recorder_events.h"

namespace mv_core::win::steps {

// Thread messages of the hook thread.
inline constexpr std::uint32_t kClickMessage = 0x8000 + 0x15;  // wParam button, lParam x | y << 32
inline constexpr std::uint32_t kKeyMessage = 0x8000 + 0x16;    // wParam key code, lParam modifiers
inline constexpr std::uint32_t kCountMessage = 0x8000 + 0x17;  // wParam steps delivered

// The options and events live outside win/, for the code that handles them.
using mv_core::steps::RecorderEvent;
using mv_core::steps::RecorderOptions;
using mv_core::steps::StepCapture;

// Called on the worker thread only, one event at a time.
using RecorderCallback = std::shared_ptr<const std::function<void(RecorderEvent)>>;

// A running recorder: it owns both threads. Move-only; destroying it stops
// it, also from the callback, on the worker thread.
class StepRecorder {
public:
    StepRecorder(std::jthread hooks, std::jthread worker, std::uint32_t hook_thread,
                 std::shared_ptr<const std::atomic<bool>> hooks_ended) noexcept
        : hook_thread_(hook_thread),
          hooks_ended_(std::move(hooks_ended)),
          hooks_(std::move(hooks)),
          worker_(std::move(worker)) {}
    StepRecorder(StepRecorder&&) noexcept = default;
    StepRecorder& operator=(StepRecorder&&) = delete;
    StepRecorder(const StepRecorder&) = delete;
    ~StepRecorder();

    // False once the hook thread has ended, whether stopped, at the step
    // limit or by a failure.
    bool running() const noexcept { return hooks_ended_ && !hooks_ended_->load(); }

private:
    friend void stop(StepRecorder& recorder);
    std::uint32_t hook_thread_;
    std::shared_ptr<const std::atomic<bool>> hooks_ended_;
    std::jthread hooks_;
    std::jthread worker_;
};

// Fails with "step recorder already running" while one runs, "step
// recorder failed to start" when the hook thread ends before it is ready,
// or the system's error when a thread cannot be made (the hook thread then
// ends again, so a later start can succeed).
Result<StepRecorder> start(RecorderOptions options, RecorderCallback callback);

// Ends the hook thread, then lets the worker deliver the queued steps and
// its Stopped event; called from the callback it waits for the hook thread
// only. A second call does nothing.
void stop(StepRecorder& recorder);

}  // namespace mv_core::win::steps
