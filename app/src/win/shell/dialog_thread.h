#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/win/threads/message_thread.h"

namespace mirvane_lib::win::shell {

// The thread the native dialogs run on: a single-threaded COM apartment
// with a message loop of its own. A dialog sends messages to the frame it
// belongs to, so the frame's thread must keep pumping while it is open;
// here no caller's thread waits inside the dialog, and the main thread's
// apartment does not matter. One dialog at a time: a second is refused,
// never stacked.
//
// Contract: run() from any thread but the dialog thread; stop() from any
// thread, once the callers may get an error.
class DialogThread {
public:
    static mv_core::Result<std::unique_ptr<DialogThread>> start();
    ~DialogThread();
    DialogThread(const DialogThread&) = delete;
    DialogThread& operator=(const DialogThread&) = delete;

    // Runs `dialog` on the dialog thread and waits until it has returned.
    // While another dialog is open, that one is brought to the front and
    // this one is refused.
    mv_core::Status<> run(std::function<void()> dialog);

    // Whether a dialog is open or on its way.
    bool busy() const noexcept { return busy_.load(); }
    // Asks the open dialog, if any, to close as its Cancel (or No) would.
    void cancel() noexcept;
    // Cancels the open dialog and ends the thread; later calls of run() are
    // refused.
    void stop() noexcept;

    // The dialog thread's id, to tell its windows (0 once stopped).
    std::uint32_t thread_id() const noexcept;

private:
    struct Request {
        std::function<void()> dialog;
        std::promise<mv_core::Result<bool>> done;
    };
    using Thread = mv_core::win::threads::MessageThread<Request>;

    DialogThread() = default;
    static void loop(Thread& thread) noexcept;
    static void run_batch(Thread& thread) noexcept;

    std::atomic<bool> busy_{false};
    std::unique_ptr<Thread> thread_;
};

// Refused because another dialog is open.
inline constexpr char kDialogOpenText[] = "another dialog is open";

}  // namespace mirvane_lib::win::shell
