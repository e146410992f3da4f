#include "mv-core/src/image/warm_buffer.h"

#include <new>
#include <system_error>
#include <utility>

namespace mv_core::image {

void WarmBuffer::prepare(std::size_t bytes) {
    if (bytes == 0) return;
    if (fill_.joinable() && filling_bytes_ == bytes) return;
    wait_for_fill();
    {
        std::lock_guard lock(mutex_);
        if (kept_.size() == bytes) return;
    }
    try {
        fill_ = std::jthread([this, bytes]() noexcept { fill(bytes); });
        filling_bytes_ = bytes;
    } catch (const std::system_error&) {
        // No thread: the crop takes fresh memory, as it would without us.
    }
}

void WarmBuffer::fill(std::size_t bytes) noexcept {
    try {
        // Value-initialised: every page is written once, here.
        std::vector<std::uint8_t> fresh(bytes);
        std::vector<std::uint8_t> old;
        std::lock_guard lock(mutex_);
        old = std::exchange(kept_, std::move(fresh));  // freed once the lock is let go
    } catch (const std::bad_alloc&) {
        // Out of memory: nothing is kept, and the crop will say so itself.
    }
}

std::vector<std::uint8_t> WarmBuffer::take(std::size_t bytes) {
    wait_for_fill();
    std::lock_guard lock(mutex_);
    if (bytes == 0 || kept_.size() < bytes || kept_.size() / 2 > bytes) return {};
    std::vector<std::uint8_t> taken = std::exchange(kept_, {});
    taken.resize(bytes);
    return taken;
}

void WarmBuffer::wait_for_fill() {
    if (fill_.joinable()) fill_.join();
    filling_bytes_ = 0;
}

}  // namespace mv_core::image
