#include "mv-core/src/win/capture_service/service.h"

#include <windows.h>

#include <chrono>
#include <future>
#include <iterator>

#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/capture_service/executor.h"
#include "mv-core/src/win/capture_service/held_keys.h"
#include "mv-core/src/win/capture_service/registration.h"

namespace mv_core::win::capture_service {

using namespace mv_core::capture_service;  // the records and rules of a capture

namespace {

constexpr auto kReplyWait = std::chrono::seconds(5);

// What the thread holds between captures.
struct ServiceState {
    std::shared_ptr<SharedSettings> settings;
    GifRecorder record_gif;
    EventCallback callback;
    std::vector<std::uint32_t> registered{};
    std::vector<std::uint32_t> registered_keys{};  // their virtual keys
    HeldKeys held{};

    void hotkey(const MSG& msg, Clock::time_point pressed);
    // Drops the hot keys pressed meanwhile, and takes the keys still down
    // as held, so that their repeats do not start another capture.
    void settle();
    void register_hotkeys(ServiceRequest::RegisterHotkeys& request);
    // Handles the waiting requests in order, taking the queue again after
    // each batch: a capture's modal loops swallow wake-ups. False on Shutdown.
    bool drain(ServiceThread& thread);
    void loop(ServiceThread& thread);
};

// A request that will not run: a caller waiting for hot-key reports learns
// it at once; a capture request has nobody waiting.
void refuse(ServiceRequest& request, const Error& error) {
    if (auto* hotkeys = std::get_if<ServiceRequest::RegisterHotkeys>(&request.value)) {
        threads::answer(hotkeys->reply, Result<std::vector<HotkeyReport>>(error));
    }
}

void ServiceState::hotkey(const MSG& msg, Clock::time_point pressed) {
    const auto action = action_of_hotkey_id(msg.wParam);
    if (!action) return;
    if (held.repeats(HIWORD(msg.lParam))) return;
    if (const auto mode = capture_mode_of(*action)) {
        run_capture(*mode, pressed, 0, settings, record_gif, callback);
    } else {
        deliver(callback, {ServiceEvent::StepsHotkey{}});
    }
    settle();
}

void ServiceState::settle() {
    discard_hotkeys();  // presses during the capture do nothing
    held.hold_pressed(registered_keys);
}

void ServiceState::register_hotkeys(ServiceRequest::RegisterHotkeys& request) {
    std::vector<HotkeyReport> reports = register_bindings(registered, request.bindings);
    registered_keys.clear();
    for (const hotkey::HotkeyBinding& binding : request.bindings) {
        if (const auto* key = std::get_if<hotkey::Hotkey>(&binding.binding)) {
            registered_keys.push_back(key->vk);
        }
    }
    threads::answer(request.reply, Result<std::vector<HotkeyReport>>(std::move(reports)));
}

bool ServiceState::drain(ServiceThread& thread) {
    if (thread.stopping()) return false;
    for (auto batch = thread.take(); !batch.empty(); batch = thread.take()) {
        for (auto request = batch.begin(); request != batch.end(); ++request) {
            if (auto* capture = std::get_if<ServiceRequest::Capture>(&request->value)) {
                run_capture(capture->mode, capture->requested_at, capture->delay_secs, settings,
                            record_gif, callback);
                settle();
            } else if (auto* hotkeys =
                           std::get_if<ServiceRequest::RegisterHotkeys>(&request->value)) {
                register_hotkeys(*hotkeys);
            } else {
                for (auto rest = std::next(request); rest != batch.end(); ++rest) {
                    refuse(*rest, threads::stopped_error());
                }
                return false;
            }
        }
    }
    return true;
}

void ServiceState::loop(ServiceThread& thread) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_HOTKEY) {
            const Clock::time_point pressed = Clock::now();
            hotkey(msg, pressed);
            // The capture's modal loops swallow wake-ups: look at the queue
            // now rather than at the next message.
            if (!drain(thread)) return;
        } else if (msg.message == kWakeMessage) {
            if (!drain(thread)) return;
        } else if (msg.message == WM_TIMER && !msg.hwnd) {
            held.on_timer(msg.wParam);
        }
    }
}

}  // namespace

void ServiceHandle::send(ServiceRequest request) {
    if (thread_) (void)thread_->post(std::move(request));
}

std::vector<HotkeyReport> ServiceHandle::register_hotkeys(
    std::vector<hotkey::HotkeyBinding> bindings) {
    const auto deadline = std::chrono::steady_clock::now() + kReplyWait;
    std::promise<Result<std::vector<HotkeyReport>>> reply;
    std::future<Result<std::vector<HotkeyReport>>> answer_of = reply.get_future();
    send({ServiceRequest::RegisterHotkeys{std::move(bindings), std::move(reply)}});
    if (answer_of.wait_until(deadline) != std::future_status::ready) return {};
    try {
        Result<std::vector<HotkeyReport>> reports = answer_of.get();
        if (!reports) return {};  // the service ended before answering
        return std::move(reports).value();
    } catch (const std::future_error&) {
        return {};  // never sent: the handle was moved from
    }
}

void ServiceHandle::stop() {
    if (!thread_) return;
    // A running GIF recording would otherwise hold the exit for its whole time limit.
    if (settings_) settings_->request_gif_stop();
    // The overlay's and the countdown's loops end on the quit message (and
    // post it again for the thread's own loop).
    thread_->stop();
}

Result<ServiceHandle> start(ServiceSettings settings, GifRecorder record_gif,
                            EventCallback callback) {
    auto shared = std::make_shared<SharedSettings>(std::move(settings));
    auto thread = ServiceThread::start(
        {L"mv-capture", kWakeMessage, kLogTarget, "capture thread failed to start"},
        [shared, record_gif = std::move(record_gif),
         callback = std::move(callback)](ServiceThread& thread) {
            // Made here: its timer is this thread's.
            ServiceState state{shared, record_gif, callback};
            try {
                state.loop(thread);
            } catch (const std::exception& e) {
                log::log_error(kLogTarget, log::format_text("capture thread: {}", e.what()));
            } catch (...) {
                log::log_error(kLogTarget, "capture thread: unknown failure");
            }
            unregister_all(state.registered);
        },
        refuse);
    if (!thread) return std::move(thread).error();
    return ServiceHandle(std::move(shared), std::move(thread).value());
}

}  // namespace mv_core::win::capture_service
