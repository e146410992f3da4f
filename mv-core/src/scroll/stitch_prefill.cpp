#include "mv-core/src/scroll/stitch_prefill.h"

#include <algorithm>
#include <cstring>

namespace mv_core::scroll {

namespace {

// Small enough that a stop request is seen within a millisecond or two.
constexpr std::size_t kChunkBytes = 256 * 1024;

std::size_t next_capacity(const std::vector<std::uint8_t>& bytes, std::size_t length) {
    return std::max(bytes.capacity() + bytes.capacity() / 2, length);
}

// Zeros up to `length`, within the capacity, a chunk at a time.
template <typename Cancelled>
void fill(std::vector<std::uint8_t>& bytes, std::size_t length, const Cancelled& cancelled) {
    length = std::min(length, bytes.capacity());
    while (bytes.size() < length && !cancelled()) {
        bytes.resize(std::min(length, bytes.size() + kChunkBytes));
    }
}

}  // namespace

void lengthen(GrowingBuffer& buffer, std::size_t length, std::size_t keep) {
    std::vector<std::uint8_t>& bytes = buffer.bytes;
    if (bytes.size() >= length) return;
    if (length <= bytes.capacity()) {
        bytes.resize(length);
        return;
    }
    std::vector<std::uint8_t>& spare = buffer.spare;
    if (spare.capacity() < length) {
        spare = {};
        spare.reserve(next_capacity(bytes, length));
    }
    spare.resize(spare.capacity());
    std::memcpy(spare.data(), bytes.data(), std::min(keep, bytes.size()));
    bytes.swap(spare);
    spare = {};
}

void Prefill::start(std::vector<Job> jobs) {
    stop();
    if (!worker_.joinable()) {
        worker_ = std::jthread([this](std::stop_token stop) { serve(stop); });
    }
    {
        std::lock_guard lock(mutex_);
        jobs_ = std::move(jobs);
        cancel_ = false;
        busy_ = true;
    }
    changed_.notify_all();
}

Prefill::~Prefill() {
    stop();
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
}

void Prefill::stop() noexcept {
    std::unique_lock lock(mutex_);
    if (!busy_) return;
    cancel_ = true;
    changed_.wait(lock, [this] { return !busy_; });
}

void Prefill::serve(const std::stop_token& stop) noexcept {
    const auto cancelled = [&] { return cancel_.load() || stop.stop_requested(); };
    std::unique_lock lock(mutex_);
    // A plain wait and a flag: with MinGW's GCC 12 the wait that takes a
    // stop token now and then hung in its stop callback's removal while the
    // owner joined the thread, and a finished stitch never returned.
    while (true) {
        changed_.wait(lock, [this] { return busy_ || quit_; });
        if (quit_) return;
        const std::vector<Job> jobs = std::move(jobs_);
        jobs_.clear();
        lock.unlock();
        try {
            for (const Job& job : jobs) fill(job.buffer->bytes, job.bytes, cancelled);
            for (const Job& job : jobs) {
                std::vector<std::uint8_t>& bytes = job.buffer->bytes;
                if (job.horizon <= bytes.capacity()) continue;
                std::vector<std::uint8_t>& spare = job.buffer->spare;
                if (spare.capacity() == 0) spare.reserve(next_capacity(bytes, job.horizon));
                fill(spare, spare.capacity(), cancelled);
            }
        } catch (...) {
            // Out of memory: the owner lengthens the buffer itself, and a
            // failure there is reported where it happens.
        }
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace mv_core::scroll
