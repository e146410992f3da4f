#include "mv-core/src/win/service/service.h"

#include <windows.h>

#include <chrono>
#include <future>
#include <system_error>

#include "mv-core/src/win/service/executor.h"
#include "mv-core/src/win/service/registration.h"

namespace mv_core::win::service {

namespace {

constexpr auto kReplyWait = std::chrono::seconds(5);

// Names the thread for debuggers; looked up at run time as older systems lack it.
void name_thread(const wchar_t* name) {
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const FARPROC proc = kernel ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
    if (!proc) return;
    // Through void(*)() so the compiler accepts the change of signature.
    reinterpret_cast<SetDescription>(reinterpret_cast<void (*)()>(proc))(GetCurrentThread(), name);
}

// What the thread holds between captures.
struct ServiceThread {
    std::shared_ptr<RequestQueue> requests;
    std::shared_ptr<SharedSettings> settings;
    EventCallback callback;
    std::vector<std::uint32_t> registered;

    void hotkey(WPARAM id, Clock::time_point pressed);
    // Handles the waiting requests in order; false on Shutdown.
    bool drain();
    void loop();
};

void ServiceThread::hotkey(WPARAM id, Clock::time_point pressed) {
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

bool ServiceThread::drain() {
    while (std::optional<ServiceRequest> request = requests->pop()) {
        if (auto* capture = std::get_if<ServiceRequest::Capture>(&request->value)) {
            run_capture(capture->mode, capture->requested_at, capture->delay_secs, settings,
                        callback);
            discard_hotkeys();
        } else if (auto* hotkeys = std::get_if<ServiceRequest::RegisterHotkeys>(&request->value)) {
            auto reports = register_bindings(registered, hotkeys->bindings);
            try {
                hotkeys->reply.set_value(std::move(reports));
            } catch (const std::future_error&) {
                // Answered already; nothing more to do.
            }
        } else {
            return false;
        }
    }
    return true;
}

void ServiceThread::loop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_HOTKEY) {
            const Clock::time_point pressed = Clock::now();
            hotkey(msg.wParam, pressed);
            // The capture's modal loops swallow wake-ups: look at the queue
            // now rather than at the next message.
            if (!drain()) return;
        } else if (msg.message == kWakeMessage) {
            if (!drain()) return;
        }
    }
}

void service_thread_main(ServiceThread state, std::promise<std::uint32_t> started) noexcept {
    try {
        name_thread(L"mv-capture");
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        MSG msg;
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // creates the queue
        started.set_value(GetCurrentThreadId());
        state.loop();
    } catch (...) {
        // Ends the service like WM_QUIT.
    }
    unregister_all(state.registered);
    state.requests->close();
}

}  // namespace

bool RequestQueue::push(ServiceRequest request) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    requests_.push_back(std::move(request));
    return true;
}

std::optional<ServiceRequest> RequestQueue::pop() {
    std::lock_guard lock(mutex_);
    if (requests_.empty()) return std::nullopt;
    ServiceRequest request = std::move(requests_.front());
    requests_.pop_front();
    return request;
}

void RequestQueue::close() {
    std::deque<ServiceRequest> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(requests_);
    }
    // Dropped outside the lock: breaking a reply wakes its waiter.
}

ServiceHandle::ServiceHandle(std::shared_ptr<RequestQueue> requests,
                             std::shared_ptr<SharedSettings> settings, std::thread thread,
                             std::uint32_t thread_id)
    : requests_(std::move(requests)),
      settings_(std::move(settings)),
      thread_id_(thread_id),
      thread_(std::move(thread)) {}

void ServiceHandle::send(ServiceRequest request) {
    if (!requests_ || !requests_->push(std::move(request))) return;
    PostThreadMessageW(thread_id_, kWakeMessage, 0, 0);
}

std::vector<HotkeyReport> ServiceHandle::register_hotkeys(std::vector<HotkeyBinding> bindings) {
    const auto deadline = std::chrono::steady_clock::now() + kReplyWait;
    std::promise<std::vector<HotkeyReport>> reply;
    std::future<std::vector<HotkeyReport>> answer = reply.get_future();
    send({ServiceRequest::RegisterHotkeys{std::move(bindings), std::move(reply)}});
    if (answer.wait_until(deadline) != std::future_status::ready) return {};
    try {
        return answer.get();
    } catch (const std::future_error&) {
        return {};  // the service ended before answering
    }
}

void ServiceHandle::stop() {
    if (!thread_) return;
    // A running GIF recording would otherwise hold the exit for its whole time limit.
    if (settings_) {
        std::shared_ptr<std::atomic<bool>> flag;
        {
            std::lock_guard lock(settings_->mutex);
            flag = settings_->value.gif_stop;
        }
        if (flag) flag->store(true);
    }
    send({ServiceRequest::Shutdown{}});
    // The overlay's and the countdown's loops drop the wake-up but end on a
    // quit message (and post it again for the thread's own loop).
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    std::thread thread = std::move(*thread_);
    thread_.reset();
    if (thread.joinable()) thread.join();
}

Result<ServiceHandle> start(ServiceSettings settings, EventCallback callback) {
    auto shared = std::make_shared<SharedSettings>(std::move(settings));
    auto requests = std::make_shared<RequestQueue>();
    std::promise<std::uint32_t> started;
    std::future<std::uint32_t> thread_id = started.get_future();
    std::thread thread;
    try {
        thread = std::thread(service_thread_main,
                             ServiceThread{requests, shared, std::move(callback), {}},
                             std::move(started));
    } catch (const std::system_error& error) {
        return Error::io(IoError::from_os(error.code().value()));
    }
    try {
        const std::uint32_t id = thread_id.get();
        return ServiceHandle(std::move(requests), std::move(shared), std::move(thread), id);
    } catch (const std::future_error&) {
        thread.join();
        return Error::other("capture thread failed to start");
    }
}

}  // namespace mv_core::win::service
