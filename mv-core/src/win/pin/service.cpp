#include "mv-core/src/win/pin/service.h"

#include <windows.h>

#include <string>

#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/pin/stacking.h"
#include "mv-core/src/win/pin/window.h"

namespace mv_core::win::pin {
namespace {

enum class Drained { Idle, Shutdown };

// A window that comes forward may reach the screen after the pins were
// raised for it (Wine draws each thread's windows on its own connection):
// they are raised once more this much later.
constexpr UINT_PTR kRaiseAgainTimer = 1;
constexpr UINT kRaiseAgainMs = 300;

void destroy_all(const PinShared& shared) {
    for (HWND window : shared.windows()) DestroyWindow(window);  // each removes itself
}

// Handles the queued commands in order, taking the queue again until none
// is left; Shutdown drops whatever is queued behind it.
Drained drain(PinThread& thread, const std::shared_ptr<PinShared>& shared, HWND owner) {
    if (thread.stopping()) return Drained::Shutdown;  // the pins go as the thread ends
    for (auto batch = thread.take(); !batch.empty(); batch = thread.take()) {
        for (PinCommand& command : batch) {
            if (auto* show = std::get_if<PinCommand::Show>(&command.value)) {
                if (auto shown = create_pin(std::move(*show), shared, owner); !shown) {
                    log::log_or_drop(log::Level::Warn, kLogTarget,
                                     "pin: " + shown.error().display());
                }
            } else if (std::holds_alternative<PinCommand::CloseAll>(command.value)) {
                post_to_all(*shared);
            } else if (std::holds_alternative<PinCommand::ReleaseAll>(command.value)) {
                for (HWND window : shared->windows()) release_click_through(window);
            } else if (std::holds_alternative<PinCommand::Raise>(command.value)) {
                raise_pins(owner, shared->windows());
                if (owner) SetTimer(owner, kRaiseAgainTimer, kRaiseAgainMs, nullptr);
            } else {
                destroy_all(*shared);
                return Drained::Shutdown;
            }
        }
    }
    return Drained::Idle;
}

void run_loop(PinThread& thread, const std::shared_ptr<PinShared>& shared, HWND owner) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == nullptr && msg.message == kWakeMessage) {
            if (drain(thread, shared, owner) == Drained::Shutdown) return;
            continue;
        }
        if (owner && msg.hwnd == owner && msg.message == WM_TIMER &&
            msg.wParam == kRaiseAgainTimer) {
            KillTimer(owner, kRaiseAgainTimer);
            raise_pins(owner, shared->windows());
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        // A pin's menu or its move loop may have swallowed a wake-up.
        if (thread.wake_pending() && drain(thread, shared, owner) == Drained::Shutdown) return;
    }
}

// Commands that will not run have nobody waiting for them.
void refuse(PinCommand&, const Error&) {}

}  // namespace

PinService& PinService::operator=(PinService&& other) noexcept {
    if (this != &other) {
        stop();
        shared_ = std::move(other.shared_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

PinService::~PinService() { stop(); }

void PinService::send(PinCommand command) {
    if (thread_) (void)thread_->post(std::move(command));
}

void PinService::set_labels(PinLabels labels) {
    if (shared_) shared_->set_labels(std::move(labels));
}

void PinService::stop() {
    if (thread_) thread_->stop();
}

Result<PinService> start(PinLabels labels) {
    auto shared = std::make_shared<PinShared>(std::move(labels));
    auto thread = PinThread::start(
        {L"mv-pins", kWakeMessage, "mv_core::win::pin", "pin thread failed to start"},
        [shared](PinThread& thread) {
            // Destroyed after the pins it owns, on this thread.
            const UniqueWindow owner = create_owner();
            try {
                run_loop(thread, shared, owner.get());
            } catch (const std::exception& e) {
                log::log_or_drop(log::Level::Warn, kLogTarget,
                                 std::string("pin thread: ") + e.what());
            } catch (...) {
                log::log_or_drop(log::Level::Warn, kLogTarget, "pin thread: unknown failure");
            }
            destroy_all(*shared);
        },
        refuse);
    if (!thread) return std::move(thread).error();
    return PinService(std::move(shared), std::move(thread).value());
}

void post_to_all(const PinShared& shared) {
    for (HWND window : shared.windows()) PostMessageW(window, WM_CLOSE, 0, 0);
}

}  // namespace mv_core::win::pin
