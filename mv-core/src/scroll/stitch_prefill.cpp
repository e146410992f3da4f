#include "mv-core/src/scroll/stitch_prefill.h"

#include <algorithm>
#include <cstring>

namespace mv_core::stitch {

namespace {

// Small enough that a stop request is seen within a millisecond or two.
constexpr std::size_t kChunkBytes = 256 * 1024;

std::size_t next_capacity(const std::vector<std::uint8_t>& bytes, std::size_t length) {
    return std::max(bytes.capacity() + bytes.capacity() / 2, length);
}

// Zeros up to `length`, within the capacity, a chunk at a time.
void fill(std::vector<std::uint8_t>& bytes, std::size_t length, const std::stop_token& stop) {
    length = std::min(length, bytes.capacity());
    while (bytes.size() < length && !stop.stop_requested()) {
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
    worker_ = std::jthread([jobs = std::move(jobs)](std::stop_token stop) noexcept {
        try {
            for (const Job& job : jobs) fill(job.buffer->bytes, job.bytes, stop);
            for (const Job& job : jobs) {
                std::vector<std::uint8_t>& bytes = job.buffer->bytes;
                if (job.horizon <= bytes.capacity()) continue;
                std::vector<std::uint8_t>& spare = job.buffer->spare;
                if (spare.capacity() == 0) spare.reserve(next_capacity(bytes, job.horizon));
                fill(spare, spare.capacity(), stop);
            }
        } catch (...) {
            // Out of memory: the owner lengthens the buffer itself, and a
            // failure there is reported where it happens.
        }
    });
}

void Prefill::stop() noexcept {
    if (!worker_.joinable()) return;
    worker_.request_stop();
    worker_.join();
}

}  // namespace mv_core::stitch
