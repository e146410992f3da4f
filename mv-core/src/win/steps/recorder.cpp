#include "mv-core/src/win/steps/recorder.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <system_error>

#include "mv-core/src/base/io_error.h"
#include "mv-core/src/hotkey/key.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/steps/clicks.h"
#include "mv-core/src/steps/combo_name.h"
#include "mv-core/src/text/ascii.h"
#include "mv-core/src/win/countdown.h"
#include "mv-core/src/win/screen.h"
#include "mv-core/src/win/steps/jobs.h"
#include "mv-core/src/win/steps/trace.h"
#include "mv-core/src/win/steps/worker.h"

namespace mv_core::win::steps {
namespace {

constexpr std::string_view kTarget = "mv_core::win::steps";
constexpr UINT kForegroundTimerMs = 400;
constexpr auto kWindowStepQuiet = std::chrono::milliseconds(900);

using mv_core::steps::ClickKind;
using mv_core::steps::NavigationKey;
using Clock = std::chrono::steady_clock;

// Claimed by start() until the hook thread's loop has ended.
std::atomic<bool> g_running{false};
// The queue the hook procedures put their events in, while they are
// installed. The system calls low-level hook procedures on the thread that
// installed them, so only the hook thread touches it.
HookThread* g_hooks = nullptr;

bool held(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

bool is_own(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid == GetCurrentProcessId();
}

HWND root_at(POINT point) {
    HWND hwnd = WindowFromPoint(point);
    if (hwnd == nullptr) return nullptr;
    HWND root = GetAncestor(hwnd, GA_ROOT);
    return root != nullptr ? root : hwnd;
}

std::optional<countdown::Bubble> show_bubble(const std::string& text) {
    const auto monitors = screen::list_monitors();
    if (monitors.empty()) return std::nullopt;
    const screen::MonitorInfo* chosen = &monitors.front();
    for (const auto& monitor : monitors) {
        if (monitor.primary) {
            chosen = &monitor;
            break;
        }
    }
    return countdown::show_bubble(chosen->work, chosen->dpi, 0, text);
}

// The hook thread's loop and state.
class HookLoop {
public:
    HookLoop(HookThread& thread, std::shared_ptr<JobChannel> jobs, RecorderOptions options)
        : thread_(thread), jobs_(std::move(jobs)), options_(std::move(options)) {}

    void run(std::promise<void>& ready) {
        if (auto bubble = show_bubble(options_.bubble)) bubble_.emplace(std::move(*bubble));
        trace("bubble shown");
        g_hooks = &thread_;
        HMODULE module = GetModuleHandleW(nullptr);
        mouse_ = SetWindowsHookExW(WH_MOUSE_LL, mouse_hook_proc, module, 0);
        keyboard_ = SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_hook_proc, module, 0);
        if (mouse_ == nullptr || keyboard_ == nullptr)
            logging::log_error(kTarget, "step recorder: hooks failed");
        trace("hooks installed");
        ready.set_value();

        timer_ = SetTimer(nullptr, 0, kForegroundTimerMs, nullptr);
        previous_foreground_ = GetForegroundWindow();
        last_step_ = Clock::now();
        // Until WM_QUIT from stop() or the worker: the wake-ups posted before
        // it still come first, so no queued event is lost.
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) handle(msg);
        trace("hook loop ended");
        if (timer_ != 0) KillTimer(nullptr, timer_);
        if (mouse_ != nullptr) UnhookWindowsHookEx(mouse_);
        if (keyboard_ != nullptr) UnhookWindowsHookEx(keyboard_);
        g_hooks = nullptr;
        bubble_.reset();
        trace("hook thread done");
        jobs_->close_sender();
    }

    static LRESULT CALLBACK mouse_hook_proc(int code, WPARAM wparam, LPARAM lparam) noexcept;
    static LRESULT CALLBACK keyboard_hook_proc(int code, WPARAM wparam, LPARAM lparam) noexcept;

private:
    void handle(const MSG& msg) {
        if (msg.hwnd == nullptr && msg.message == thread_.wake_message()) {
            for (const HookEvent& event : thread_.take()) on_event(event);
            return;
        }
        if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer_)
            return on_timer();
        char line[80];
        std::snprintf(line, sizeof line, "dispatch msg %#x hwnd %p", msg.message,
                      static_cast<void*>(msg.hwnd));
        trace(line);
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    void on_event(const HookEvent& event) {
        if (const auto* click = std::get_if<HookEvent::Click>(&event.value))
            return on_click(click->button, click->point);
        if (const auto* key = std::get_if<HookEvent::Key>(&event.value))
            return on_key(key->vk, key->modifiers);
        on_count(std::get<HookEvent::Count>(event.value).delivered);
    }

    void on_click(std::uint32_t button_code, Point point) {
        char line[80];
        std::snprintf(line, sizeof line, "click at Point { x: %d, y: %d }", point.x, point.y);
        trace(line);
        HWND root = root_at(POINT{point.x, point.y});
        if (root != nullptr && is_own(root)) return;  // the program's own windows make no steps
        const auto now = Clock::now();
        last_step_ = now;
        const auto button = mv_core::steps::click_button(button_code);
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
        if (clicks_.record(button, point, ns) == ClickKind::DoubleClick) {
            jobs_->send({StepJob::DoubleClick{}});
        } else {
            jobs_->send({StepJob::Click{point, button}});
        }
    }

    void on_key(std::uint32_t vk, std::uint32_t modifiers) {
        auto name = mv_core::steps::combo_name(modifiers, vk, false);
        if (!name) return;
        if (options_.hotkey && equals_ignoring_case(*name, *options_.hotkey)) return;
        HWND foreground = GetForegroundWindow();
        if (foreground != nullptr && is_own(foreground)) return;
        last_step_ = Clock::now();
        jobs_->send({StepJob::Key{std::move(*name)}});
    }

    void on_count(std::uint32_t count) {
        trace("count");
        if (bubble_) bubble_->show_number(count);
    }

    void on_timer() {
        HWND foreground = GetForegroundWindow();
        const auto now = Clock::now();
        if (foreground != nullptr && foreground != previous_foreground_ && !is_own(foreground) &&
            now - last_step_ > kWindowStepQuiet) {
            last_step_ = now;
            jobs_->send({StepJob::Window{reinterpret_cast<std::uintptr_t>(foreground)}});
        }
        previous_foreground_ = foreground;
    }

    HookThread& thread_;
    std::shared_ptr<JobChannel> jobs_;
    RecorderOptions options_;
    std::optional<countdown::Bubble> bubble_;
    HHOOK mouse_ = nullptr;
    HHOOK keyboard_ = nullptr;
    UINT_PTR timer_ = 0;
    HWND previous_foreground_ = nullptr;
    Clock::time_point last_step_;
    mv_core::steps::ClickTracker clicks_;
};

LRESULT CALLBACK HookLoop::mouse_hook_proc(int code, WPARAM wparam, LPARAM lparam) noexcept {
    if (code == HC_ACTION) {
        const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(lparam);
        int button = -1;
        if (wparam == WM_LBUTTONDOWN) button = 0;
        if (wparam == WM_RBUTTONDOWN) button = 1;
        if (wparam == WM_MBUTTONDOWN) button = 2;
        if (button >= 0 && (info->flags & LLMHF_INJECTED) == 0 && g_hooks != nullptr) {
            try {
                g_hooks->post({HookEvent::Click{static_cast<std::uint32_t>(button),
                                                Point{info->pt.x, info->pt.y}}});
            } catch (...) {
                // Queueing allocates; without memory the click is no step.
            }
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK HookLoop::keyboard_hook_proc(int code, WPARAM wparam, LPARAM lparam) noexcept {
    if (code == HC_ACTION && (wparam == WM_KEYDOWN || wparam == WM_SYSKEYDOWN)) {
        const auto* info = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
        if ((info->flags & LLKHF_INJECTED) == 0 && g_hooks != nullptr) {
            std::uint32_t modifiers = 0;
            if (held(VK_CONTROL)) modifiers |= kModCtrl;
            if (held(VK_MENU)) modifiers |= kModAlt;
            if (held(VK_SHIFT)) modifiers |= kModShift;
            if (held(VK_LWIN) || held(VK_RWIN)) modifiers |= kModWin;
            const bool altgr = held(VK_RMENU) && held(VK_LCONTROL);
            const auto navigation = (info->flags & LLKHF_EXTENDED) != 0 ? NavigationKey::Dedicated
                                                                        : NavigationKey::Keypad;
            try {
                if (mv_core::steps::combo_name(modifiers, info->vkCode, altgr, navigation)) {
                    g_hooks->post({HookEvent::Key{info->vkCode, modifiers}});
                }
            } catch (...) {
                // Naming and queueing allocate; without memory the key is no step.
            }
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

void hook_thread_body(HookThread& thread, std::shared_ptr<JobChannel> jobs, RecorderOptions options,
                      std::shared_ptr<std::promise<void>> ready,
                      std::shared_ptr<std::atomic<bool>> ended) noexcept {
    try {
        HookLoop loop(thread, std::move(jobs), std::move(options));
        loop.run(*ready);
    } catch (const std::exception& e) {
        logging::log_error(kTarget, std::string("step recorder hooks: ") + e.what());
    } catch (...) {
        logging::log_error(kTarget, "step recorder hooks: unknown failure");
    }
    ready.reset();  // a start still waiting sees the hook thread gone
    ended->store(true);
    g_running.store(false);
}

Error thread_error(const std::system_error& e) {
    return Error::io(IoError::from_os(e.code().value()));
}

}  // namespace

StepRecorder::~StepRecorder() { stop(*this); }

Result<StepRecorder> start(RecorderOptions options, RecorderCallback callback) {
    bool expected = false;
    if (!g_running.compare_exchange_strong(expected, true)) {
        return Error::other("step recorder already running");
    }
    auto jobs = std::make_shared<JobChannel>();
    auto ready = std::make_shared<std::promise<void>>();
    std::future<void> hooks_ready = ready->get_future();
    auto hooks_ended = std::make_shared<std::atomic<bool>>(false);
    auto started = HookThread::start(
        {L"mv-steps-hooks", kHookWakeMessage, kTarget, "step recorder failed to start"},
        [jobs, options, ready = std::move(ready), hooks_ended](HookThread& thread) mutable {
            // Moved in, so that a failure before the hooks are in breaks the
            // promise at once.
            hook_thread_body(thread, std::move(jobs), std::move(options), std::move(ready),
                             hooks_ended);
        },
        [](HookEvent&, const Error&) {});  // events after the end are dropped
    if (!started) {
        g_running.store(false);  // the body never ran
        return std::move(started).error();
    }
    std::shared_ptr<HookThread> hooks = std::move(*started);
    try {
        hooks_ready.get();
    } catch (const std::future_error&) {
        return Error::other("step recorder failed to start");
    }
    std::thread worker;
    try {
        worker =
            std::thread(worker_thread_main, jobs, std::move(options), std::move(callback), hooks);
    } catch (const std::system_error& e) {
        // Without a worker nobody would end the hooks, and every later
        // start would be refused as already running.
        hooks->stop();
        return thread_error(e);
    }
    return StepRecorder(std::move(hooks), std::move(worker), std::move(hooks_ended));
}

void stop(StepRecorder& recorder) {
    if (recorder.hooks_) recorder.hooks_->stop();  // joins the hook thread
    if (recorder.worker_.joinable()) {
        if (recorder.worker_.get_id() == std::this_thread::get_id()) {
            recorder.worker_.detach();  // from the callback: the worker ends once it returns
        } else {
            recorder.worker_.join();
        }
    }
}

}  // namespace mv_core::win::steps
