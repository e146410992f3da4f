#include "mv-core/src/win/service/service.h"

#include <windows.h>

#include <chrono>
#include <future>
#include <iterator>

#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/service/executor.h"
#include "mv-core/src/win/service/registration.h"

namespace mv_core::win::service {

using namespace mv_core::service;  // the records and rules of a capture

namespace {

constexpr auto kReplyWait = std::chrono::seconds(5);

// What the thread holds between captures.
struct ServiceState {
    std::shared_ptr<SharedSettings> settings;
    EventCallback callback;
    std::vector<std::uint32_t> registered;

    void hotkey(WPARAM id, Clock::time_point pressed);
    // Handles the waiting requests in order, taking the queue again after
    // each batch: a capture's modal loops swallow wake-ups. False on Shutdown.
    bool drain(ServiceThread& thread);
    void loop(ServiceThread& thread);
};

// A request that will not run: a caller waiting for hot-key reports learns
// it at once; a capture request has nobody waiting.
void refuse(ServiceRequest& request, const Error& error) {
    if (auto* hotkeys = std::get_if<ServiceRequest::RegisterHotkeys>(&request.value)) {
        answer(hotkeys->reply, Result<std::vector<HotkeyReport>>(error));
    }
}

void ServiceState::hotkey(WPARAM id, Clock::time_point pressed) {
    const auto action = action_of_hotkey_id(id);
    if (!action) return;
    const auto mode = capture_mode_of(*action);
    if (!mode) {
        deliver(callback, {ServiceEvent::StepsHotkey{}});
        return;
    }
    run_capture(*mode, pressed, 0, settings, callback);
    discard_hotkeys();  // presses during the capture do nothing
}

bool ServiceState::drain(ServiceThread& thread) {
    if (thread.stopping()) return false;
    for (auto batch = thread.take(); !batch.empty(); batch = thread.take()) {
        for (auto request = batch.begin(); request != batch.end(); ++request) {
            if (auto* capture = std::get_if<ServiceRequest::Capture>(&request->value)) {
                run_capture(capture->mode, capture->requested_at, capture->delay_secs, settings,
                            callback);
                discard_hotkeys();
            } else if (auto* hotkeys =
                           std::get_if<ServiceRequest::RegisterHotkeys>(&request->value)) {
                answer(hotkeys->reply, Result<std::vector<HotkeyReport>>(
                                           register_bindings(registered, hotkeys->bindings)));
            } else {
                for (auto rest = std::next(request); rest != batch.end(); ++rest) {
                    refuse(*rest, stopped_error());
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
            hotkey(msg.wParam, pressed);
            // The capture's modal loops swallow wake-ups: look at the queue
            // now rather than at the next message.
            if (!drain(thread)) return;
        } else if (msg.message == kWakeMessage) {
            if (!drain(thread)) return;
        }
    }
}

}  // namespace

void ServiceHandle::send(ServiceRequest request) {
    if (thread_) (void)thread_->post(std::move(request));
}

std::vector<HotkeyReport> ServiceHandle::register_hotkeys(std::vector<HotkeyBinding> bindings) {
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

Result<ServiceHandle> start(ServiceSettings settings, EventCallback callback) {
    auto shared = std::make_shared<SharedSettings>(std::move(settings));
    auto thread = ServiceThread::start(
        {L"mv-capture", kWakeMessage, kLogTarget, "capture thread failed to start"},
        [state = ServiceState{shared, std::move(callback), {}}](ServiceThread& thread) mutable {
            try {
                state.loop(thread);
            } catch (const std::exception& e) {
                logging::log_error(kLogTarget,
                                   logging::format_text("capture thread: {}", e.what()));
            } catch (...) {
                logging::log_error(kLogTarget, "capture thread: unknown failure");
            }
            unregister_all(state.registered);
        },
        refuse);
    if (!thread) return std::move(thread).error();
    return ServiceHandle(std::move(shared), std::move(thread).value());
}

}  // namespace mv_core::win::service
