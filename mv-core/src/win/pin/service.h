#pragma once

#include <cstdint>
#include <memory>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/win/pin/command.h"
#include "mv-core/src/win/pin/shared.h"
#include "mv-core/src/win/threads/message_thread.h"

namespace mv_core::win::pin {

using PinThread = threads::MessageThread<PinCommand>;

// The handle of the pin thread "mv-pins", which owns every pin window and
// runs their message loop. Any thread may send, set labels or stop; nothing
// else touches a pin window. Move-only; destruction stops the thread.
class PinService {
public:
    PinService(PinService&&) noexcept = default;
    PinService& operator=(PinService&& other) noexcept;
    PinService(const PinService&) = delete;
    PinService& operator=(const PinService&) = delete;
    ~PinService();

    // Queues the command and wakes the thread; dropped silently once the
    // thread has ended.
    void send(PinCommand command);
    // New menu texts, used from the next menu a pin opens.
    void set_labels(PinLabels labels);
    // Ends the thread, which destroys every pin, and waits for it.
    void stop();

    std::uint64_t open_count() const noexcept { return shared_ ? shared_->open_count() : 0; }
    const std::shared_ptr<PinShared>& shared() const noexcept { return shared_; }
    std::uint32_t thread_id() const noexcept { return thread_ ? thread_->thread_id() : 0; }

private:
    friend Result<PinService> start(PinLabels labels);
    PinService(std::shared_ptr<PinShared> shared, std::unique_ptr<PinThread> thread) noexcept
        : shared_(std::move(shared)), thread_(std::move(thread)) {}

    std::shared_ptr<PinShared> shared_;
    std::unique_ptr<PinThread> thread_;  // last: joined before the rest goes
};

// Starts the pin thread with these menu texts. Io when the thread cannot be
// made; Other "pin thread failed to start" when it ends before it is ready.
Result<PinService> start(PinLabels labels);

// Posts WM_CLOSE to every pin window; they close as the pin thread gets
// to the messages.
void post_to_all(const PinShared& shared);

}  // namespace mv_core::win::pin
