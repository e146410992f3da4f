#include "mv-core/src/scroll/stitch_prefill.h"

#include <algorithm>

namespace mv_core::stitch {

namespace {

// Small enough that a stop request is seen within a millisecond or two.
constexpr std::size_t kChunkBytes = 256 * 1024;

}  // namespace

void Prefill::start(std::vector<Job> jobs) {
    stop();
    worker_ = std::jthread([jobs = std::move(jobs)](std::stop_token stop) noexcept {
        try {
            for (const Job& job : jobs) {
                std::vector<std::uint8_t>& buffer = *job.buffer;
                if (buffer.size() >= job.bytes) continue;
                if (buffer.capacity() < job.bytes) {
                    buffer.reserve(std::max(job.bytes, buffer.capacity() * 2));
                }
                while (buffer.size() < job.bytes && !stop.stop_requested()) {
                    buffer.resize(std::min(job.bytes, buffer.size() + kChunkBytes));
                }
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
