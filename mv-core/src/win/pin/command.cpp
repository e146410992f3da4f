/*
 * Holds pin commands in order behind a mutex; after close, push returns false and the refused
 * command is dropped.
 */
#include "mv-core/src/win/pin/command.h"

namespace mv_core::win::pin {

bool CommandQueue::push(PinCommand command) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    queue_.push_back(std::move(command));
    return true;
}

std::deque<PinCommand> CommandQueue::take_all() {
    // Swapping empties the queue in one short step, so the caller runs the batch without holding
    // the lock.
    std::deque<PinCommand> taken;
    std::lock_guard lock(mutex_);
    taken.swap(queue_);
    return taken;
}

void CommandQueue::close() {
    std::deque<PinCommand> dropped;  // freed after the lock, pixels and all
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(queue_);
}

}  // namespace mv_core::win::pin
