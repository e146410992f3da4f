#pragma once

// What the hook thread hands the worker, through an unbounded queue that
// never blocks the sender.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/steps/clicks.h"

namespace mv_core::win::steps {

struct StepJob {
    struct Click {
        Point point;
        mv_core::steps::ClickButton button = mv_core::steps::ClickButton::Left;
    };
    struct DoubleClick {};
    struct Key {
        std::string name;
    };
    struct Window {
        std::uintptr_t hwnd = 0;
    };
    std::variant<Click, DoubleClick, Key, Window> value;
};

// One sender (the hook thread), one receiver (the worker).
class JobChannel {
public:
    // Dropped silently once the receiver has gone.
    void send(StepJob job);
    // The sender is done; the receiver takes what is left, then none.
    void close_sender();
    // The receiver is done; later jobs are dropped.
    void close_receiver();
    // Waits for the next job; none once the sender has closed and the queue is empty.
    std::optional<StepJob> receive();

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<StepJob> queue_;
    bool sender_closed_ = false;
    bool receiver_closed_ = false;
};

}  // namespace mv_core::win::steps
