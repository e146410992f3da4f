#include "mv-core/src/win/pin/service.h"

#include <windows.h>

#include <system_error>

#include "mv-core/src/win/pin/warn.h"
#include "mv-core/src/win/pin/window.h"

namespace mv_core::win::pin {
namespace {

enum class Drained { Idle, Shutdown };

void destroy_all(const PinShared& shared) {
    for (HWND window : shared.windows()) DestroyWindow(window);  // each removes itself
}

// Handles the queued commands in order until none is left; Shutdown drops
// whatever is queued behind it.
Drained drain(CommandQueue& commands, const std::shared_ptr<PinShared>& shared) {
    for (auto batch = commands.take_all(); !batch.empty(); batch = commands.take_all()) {
        for (PinCommand& command : batch) {
            if (auto* show = std::get_if<PinCommand::Show>(&command.value)) {
                if (auto shown = create_pin(std::move(*show), shared); !shown) {
                    warn("pin: " + shown.error().display());
                }
            } else if (std::holds_alternative<PinCommand::CloseAll>(command.value)) {
                post_to_all(*shared);
            } else if (std::holds_alternative<PinCommand::ReleaseAll>(command.value)) {
                for (HWND window : shared->windows()) release_click_through(window);
            } else {
                destroy_all(*shared);
                return Drained::Shutdown;
            }
        }
    }
    return Drained::Idle;
}

// Names the thread for debuggers; SetThreadDescription is looked up since
// older systems lack it.
void name_thread(const wchar_t* name) {
    using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    FARPROC proc = kernel ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
    if (proc == nullptr) return;
    reinterpret_cast<SetThreadDescriptionFn>(reinterpret_cast<void (*)()>(proc))(GetCurrentThread(),
                                                                                 name);
}

void run_loop(CommandQueue& commands, const std::shared_ptr<PinShared>& shared) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == nullptr && msg.message == kWakeMessage) {
            if (drain(commands, shared) == Drained::Shutdown) return;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

PinService::PinService(std::shared_ptr<CommandQueue> commands, std::shared_ptr<PinShared> shared,
                       std::uint32_t thread_id, std::thread thread) noexcept
    : commands_(std::move(commands)),
      shared_(std::move(shared)),
      thread_id_(thread_id),
      thread_(std::move(thread)) {}

PinService& PinService::operator=(PinService&& other) noexcept {
    if (this != &other) {
        stop();
        commands_ = std::move(other.commands_);
        shared_ = std::move(other.shared_);
        thread_id_ = other.thread_id_;
        thread_ = std::move(other.thread_);
    }
    return *this;
}

PinService::~PinService() { stop(); }

void PinService::send(PinCommand command) {
    if (!commands_ || !commands_->push(std::move(command))) return;
    PostThreadMessageW(thread_id_, kWakeMessage, 0, 0);
}

void PinService::set_labels(PinLabels labels) {
    if (shared_) shared_->set_labels(std::move(labels));
}

void PinService::stop() {
    send({PinCommand::Shutdown{}});
    if (thread_.joinable()) thread_.join();
}

Result<PinService> start(PinLabels labels) {
    auto shared = std::make_shared<PinShared>(std::move(labels));
    auto commands = std::make_shared<CommandQueue>();
    std::promise<std::uint32_t> ready;
    std::future<std::uint32_t> thread_id = ready.get_future();
    std::thread thread;
    try {
        thread = std::thread(pin_thread_main, commands, std::move(ready), shared);
    } catch (const std::system_error& e) {
        return Error(IoError::custom(IoErrorKind::Other, e.code().message()));
    }
    try {
        const std::uint32_t id = thread_id.get();
        return PinService(std::move(commands), std::move(shared), id, std::move(thread));
    } catch (const std::future_error&) {
        thread.detach();  // it ended before it was ready; let it finish alone
        return Error::other("pin thread failed to start");
    }
}

void pin_thread_main(std::shared_ptr<CommandQueue> commands, std::promise<std::uint32_t> ready,
                     std::shared_ptr<PinShared> shared) noexcept {
    try {
        name_thread(L"mv-pins");
        // Physical pixels for every position and size of the pins.
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        // The queue exists before anyone learns the id, so no wake-up is lost.
        MSG msg;
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        ready.set_value(GetCurrentThreadId());
        run_loop(*commands, shared);
    } catch (const std::exception& e) {
        warn(std::string("pin thread: ") + e.what());
    } catch (...) {
        warn("pin thread: unknown failure");
    }
    commands->close();  // later sends are dropped
    destroy_all(*shared);
}

void post_to_all(const PinShared& shared) {
    for (HWND window : shared.windows()) PostMessageW(window, WM_CLOSE, 0, 0);
}

}  // namespace mv_core::win::pin
