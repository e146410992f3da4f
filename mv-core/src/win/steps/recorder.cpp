/*
 * Turns mouse and keyboard input and changes of the foreground window into jobs for a worker
 * thread. The hook procedures post what they see as thread messages to the hook thread, whose
 * message loop filters it and queues the jobs. Both sides find that thread through one
 * process-wide id, which start claims first, so that a second recorder is refused. start then
 * waits until the hook thread is ready before it makes the worker. Shutdown begins with WM_QUIT:
 * the loop ends, the hooks are removed, the channel's sender side closes, and the worker finishes
 * what is queued.
 */
#include "mv-core/src/win/steps/recorder.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <system_error>

#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/threads/thread_handle.h"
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
#include "mv-core/src/win/threads/message_thread.h"

namespace mv_core::win::steps {
namespace {

constexpr std::string_view kTarget = "mv_core::win::steps";
constexpr UINT kForegroundTimerMs = 400;
// A window that comes to the front this soon after a step is taken as that step's result and makes
// no step of its own.
constexpr auto kWindowStepQuiet = std::chrono::milliseconds(900);
// Claimed by start until the hook thread stores its id.
constexpr std::uint32_t kStarting = 0xFFFFFFFF;

using mv_core::steps::ClickKind;
using mv_core::steps::NavigationKey;
using Clock = std::chrono::steady_clock;

// The running hook thread's id; 0 while none runs.
std::atomic<std::uint32_t> g_hook_thread{0};

// The top bit says the key is down now; the mask leaves out the low bit, which tells of an earlier
// press.
bool held(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// For a window that no longer exists pid stays 0, which never equals this process's id, so the
// answer is false.
bool is_own(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid == GetCurrentProcessId();
}

// WindowFromPoint may return a child such as a button; its top-level window is wanted, or the
// child itself when no root is found.
HWND root_at(POINT point) {
    HWND hwnd = WindowFromPoint(point);
    if (hwnd == nullptr) return nullptr;
    HWND root = GetAncestor(hwnd, GA_ROOT);
    return root != nullptr ? root : hwnd;
}

// Picks the primary monitor, else the first listed; with no monitor there is no bubble and the
// recorder runs without one.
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
    HookLoop(std::shared_ptr<JobChannel> jobs, RecorderOptions options)
        : jobs_(std::move(jobs)), options_(std::move(options)) {}

    // Runs the hook thread from setup to teardown. Low-level hooks are called on the thread that
    // installed them while it fetches messages, so setup, loop and removal all have to happen
    // here.
    void run(std::promise<std::uint32_t>& ready) {
        const std::uint32_t self =
            threads::message_thread::prepare_current_thread(L"mv-steps-hooks");
        // Replaces kStarting before the hooks are installed, because the hook procedures discard
        // input until a real thread id is stored.
        g_hook_thread.exchange(self);
        if (auto bubble = show_bubble(options_.bubble)) bubble_.emplace(std::move(*bubble));
        trace("bubble shown");
        HMODULE module = GetModuleHandleW(nullptr);
        mouse_ = SetWindowsHookExW(WH_MOUSE_LL, mouse_hook_proc, module, 0);
        keyboard_ = SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_hook_proc, module, 0);
        // One failed hook is logged but does not end the recorder; the other still delivers its
        // input.
        if (mouse_ == nullptr || keyboard_ == nullptr)
            log::log_error(kTarget, "step recorder: hooks failed");
        trace("hooks installed");
        // Lets start go on. An exception before this point leaves the promise unset, which start
        // reports as a failed start.
        ready.set_value(self);

        // A timer without a window gets its id from the system and arrives as a thread message, so
        // handle compares wParam with this id.
        timer_ = SetTimer(nullptr, 0, kForegroundTimerMs, nullptr);
        // The window already in front is the baseline and makes no step.
        previous_foreground_ = GetForegroundWindow();
        last_step_ = Clock::now();
        // GetMessageW returns 0 for WM_QUIT and -1 on an error; either ends the loop.
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) handle(msg);
        trace("hook loop ended");
        if (timer_ != 0) KillTimer(nullptr, timer_);
        if (mouse_ != nullptr) UnhookWindowsHookEx(mouse_);
        if (keyboard_ != nullptr) UnhookWindowsHookEx(keyboard_);
        bubble_.reset();
        trace("hook thread done");
        // Closed after the last possible send: the worker ends once it has taken the jobs still
        // queued.
        jobs_->close_sender();
    }

    static LRESULT CALLBACK mouse_hook_proc(int code, WPARAM wparam, LPARAM lparam) noexcept;
    static LRESULT CALLBACK keyboard_hook_proc(int code, WPARAM wparam, LPARAM lparam) noexcept;

private:
    // Messages posted to the thread carry no window, so the null check keeps a window's message
    // with the same number from being taken for one of them. Everything else is dispatched, which
    // windows of this thread depend on.
    void handle(const MSG& msg) {
        if (msg.hwnd == nullptr && msg.message == kClickMessage)
            return on_click(msg.wParam, msg.lParam);
        if (msg.hwnd == nullptr && msg.message == kKeyMessage)
            return on_key(msg.wParam, msg.lParam);
        if (msg.hwnd == nullptr && msg.message == kCountMessage) return on_count(msg.wParam);
        if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer_)
            return on_timer();
        char line[80];
        std::snprintf(line, sizeof line, "dispatch msg %#x hwnd %p", msg.message,
                      static_cast<void*>(msg.hwnd));
        trace(line);
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    void on_click(WPARAM button_code, LPARAM packed) {
        const auto bits = static_cast<std::uint64_t>(packed);
        // Undoes the packing of mouse_hook_proc. The low half 0xFFFFFFFB becomes x = -5 again
        // through the signed cast, as monitors left of or above the primary have negative
        // coordinates.
        const Point point{static_cast<std::int32_t>(bits & 0xFFFFFFFF),
                          static_cast<std::int32_t>(bits >> 32)};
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
        // A double click is known only at its second press, when the first has already been queued
        // as a Click. The second therefore sends a bare marker, without a point or button.
        if (clicks_.record(button, point, ns) == ClickKind::DoubleClick) {
            jobs_->send({StepJob::DoubleClick{}});
        } else {
            jobs_->send({StepJob::Click{point, button}});
        }
    }

    void on_key(WPARAM vk, LPARAM modifiers) {
        // AltGr is passed as false because the hook procedure has already tested it and posts no
        // combination that it refuses.
        auto name = mv_core::steps::combo_name(static_cast<std::uint32_t>(modifiers),
                                               static_cast<std::uint32_t>(vk), false);
        if (!name) return;
        // Pressing the hot key given in the options is not a step.
        if (options_.hotkey && text::equals_ignoring_case(*name, *options_.hotkey)) return;
        // Keys go to the foreground window, so that one decides here, not the window under the
        // pointer as for clicks.
        HWND foreground = GetForegroundWindow();
        if (foreground != nullptr && is_own(foreground)) return;
        last_step_ = Clock::now();
        jobs_->send({StepJob::Key{std::move(*name)}});
    }

    void on_count(WPARAM count) {
        trace("count");
        if (bubble_) bubble_->show_number(static_cast<std::uint32_t>(count));
    }

    // Compares the foreground window with the one seen at the last tick. If a click at 0 ms opens
    // a window, the tick at 400 ms sees it but 400 is not above 900, so no job is sent.
    void on_timer() {
        HWND foreground = GetForegroundWindow();
        const auto now = Clock::now();
        if (foreground != nullptr && foreground != previous_foreground_ && !is_own(foreground) &&
            now - last_step_ > kWindowStepQuiet) {
            last_step_ = now;
            jobs_->send({StepJob::Window{reinterpret_cast<std::uintptr_t>(foreground)}});
        }
        // Stored even when no job was sent, so a suppressed change is not reported at a later
        // tick. A tick without any foreground window is stored too; the same window then counts as
        // new when it returns.
        previous_foreground_ = foreground;
    }

    std::shared_ptr<JobChannel> jobs_;
    RecorderOptions options_;
    std::optional<countdown::Bubble> bubble_;
    HHOOK mouse_ = nullptr;
    HHOOK keyboard_ = nullptr;
    UINT_PTR timer_ = 0;
    HWND previous_foreground_ = nullptr;
    // When the last click, key or window step was made; input that was filtered out does not move
    // it.
    Clock::time_point last_step_;
    mv_core::steps::ClickTracker clicks_;
};

// Runs for every mouse event in the system, which waits for it to return, so it just packs the
// press and posts it. Moves, wheel turns and releases leave button at -1 and are passed on, as is
// injected input.
LRESULT CALLBACK HookLoop::mouse_hook_proc(int code, WPARAM wparam, LPARAM lparam) noexcept {
    if (code == HC_ACTION) {
        const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(lparam);
        int button = -1;
        if (wparam == WM_LBUTTONDOWN) button = 0;
        if (wparam == WM_RBUTTONDOWN) button = 1;
        if (wparam == WM_MBUTTONDOWN) button = 2;
        const std::uint32_t thread = g_hook_thread.load();
        if (button >= 0 && (info->flags & LLMHF_INJECTED) == 0 && thread != 0 &&
            thread != kStarting) {
            // Each coordinate is cast to 32 unsigned bits first, or a negative x would spread its
            // sign over y. For x = -5 and y = 200 the result is 0x000000C8FFFFFFFB.
            const std::uint64_t packed =
                static_cast<std::uint32_t>(info->pt.x) |
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(info->pt.y)) << 32);
            PostThreadMessageW(thread, kClickMessage, static_cast<WPARAM>(button),
                               static_cast<LPARAM>(packed));
        }
    }
    // Passed on in every case, so recording does not swallow the input.
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK HookLoop::keyboard_hook_proc(int code, WPARAM wparam, LPARAM lparam) noexcept {
    // Windows sends WM_SYSKEYDOWN instead of WM_KEYDOWN for keys pressed with Alt held.
    if (code == HC_ACTION && (wparam == WM_KEYDOWN || wparam == WM_SYSKEYDOWN)) {
        const auto* info = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
        const std::uint32_t thread = g_hook_thread.load();
        if ((info->flags & LLKHF_INJECTED) == 0 && thread != 0 && thread != kStarting) {
            // Modifiers are read now, at the press; by the time the loop handles the message they
            // may have been released.
            std::uint32_t modifiers = 0;
            if (held(VK_CONTROL)) modifiers |= hotkey::kModCtrl;
            if (held(VK_MENU)) modifiers |= hotkey::kModAlt;
            if (held(VK_SHIFT)) modifiers |= hotkey::kModShift;
            if (held(VK_LWIN) || held(VK_RWIN)) modifiers |= hotkey::kModWin;
            // Windows reports AltGr as right Alt plus left Ctrl, which would otherwise look like a
            // Ctrl+Alt shortcut.
            const bool altgr = held(VK_RMENU) && held(VK_LCONTROL);
            // The arrow block and the keypad with Num Lock off share key codes such as VK_LEFT;
            // the extended flag is set for the arrow block.
            const auto navigation = (info->flags & LLKHF_EXTENDED) != 0 ? NavigationKey::Dedicated
                                                                        : NavigationKey::Keypad;
            try {
                // Tests only whether the combination has a name. The string cannot travel in a
                // message, so on_key builds it again from the two numbers.
                if (mv_core::steps::combo_name(modifiers, info->vkCode, altgr, navigation)) {
                    PostThreadMessageW(thread, kKeyMessage, info->vkCode, modifiers);
                }
            } catch (...) {
                // Naming allocates; without memory the key is no step.
            }
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Catches everything, since an exception leaving a noexcept function would end the process.
void hook_thread_main(std::shared_ptr<JobChannel> jobs, RecorderOptions options,
                      std::shared_ptr<std::promise<std::uint32_t>> ready,
                      std::shared_ptr<std::atomic<bool>> ended) noexcept {
    try {
        HookLoop loop(std::move(jobs), std::move(options));
        loop.run(*ready);
    } catch (const std::exception& e) {
        log::log_error(kTarget, std::string("step recorder hooks: ") + e.what());
    } catch (...) {
        log::log_error(kTarget, "step recorder hooks: unknown failure");
    }
    ready.reset();  // a start still waiting sees the hook thread gone
    // Set before the id is cleared: once another start can claim the slot, this recorder already
    // reads as not running.
    ended->store(true);
    g_hook_thread.store(0);
}

Error thread_error(const std::system_error& e) {
    return Error::io(IoError::from_os(e.code().value()));
}

}  // namespace

StepRecorder::~StepRecorder() { stop(*this); }

Result<StepRecorder> start(RecorderOptions options, RecorderCallback callback) {
    std::uint32_t expected = 0;
    // Test and claim are one atomic step, so of two threads calling start at once exactly one goes
    // on.
    if (!g_hook_thread.compare_exchange_strong(expected, kStarting)) {
        return Error::other("step recorder already running");
    }
    auto jobs = std::make_shared<JobChannel>();
    auto ready = std::make_shared<std::promise<std::uint32_t>>();
    std::future<std::uint32_t> hook_ready = ready->get_future();
    auto hooks_ended = std::make_shared<std::atomic<bool>>(false);
    std::jthread hooks;
    try {
        // ready is moved, not copied: the hook thread must hold the last reference, or its reset
        // would not break the promise and the wait below would never end. options is copied
        // because the worker needs it too.
        hooks = std::jthread(hook_thread_main, jobs, options, std::move(ready), hooks_ended);
    } catch (const std::system_error& e) {
        // No hook thread exists to clear the claim, so it is given back here.
        g_hook_thread.store(0);
        return thread_error(e);
    }
    std::uint32_t hook_thread = 0;
    try {
        hook_thread = hook_ready.get();
    } catch (const std::future_error&) {
        hooks.join();  // it ends at once; joined, a later start finds it gone
        return Error::other("step recorder failed to start");
    }
    // Made only after the hooks are ready; input seen in between waits in the channel.
    std::jthread worker;
    try {
        worker = std::jthread(worker_thread_main, jobs, std::move(options), std::move(callback),
                              hook_thread);
    } catch (const std::system_error& e) {
        // Without a worker nobody would end the hooks, and every later
        // start would be refused as already running.
        PostThreadMessageW(hook_thread, WM_QUIT, 0, 0);
        hooks.join();
        return thread_error(e);
    }
    return StepRecorder(std::move(hooks), std::move(worker), hook_thread, std::move(hooks_ended));
}

void stop(StepRecorder& recorder) {
    // The system may reuse a thread id once its thread is gone, so the quit is posted only while
    // hooks_ still holds the thread. A moved-from recorder holds none.
    if (recorder.hooks_.joinable()) PostThreadMessageW(recorder.hook_thread_, WM_QUIT, 0, 0);
    base::threads::finish_thread(recorder.hooks_);
    // From the callback the worker is let go: it ends once the callback
    // returns, and holds the channel and the callback itself.
    base::threads::finish_thread(recorder.worker_);
}

}  // namespace mv_core::win::steps
