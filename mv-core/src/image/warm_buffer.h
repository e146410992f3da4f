#pragma once

// A buffer of pixel memory written through once ahead of its use, on a
// thread of its own. Fresh memory costs the system a fill of every page at
// its first write, which is slow under Wine and on a loaded machine; a copy
// into memory already written is not. The capture fills one while the user
// is still choosing the region and crops into it on release.
//
// prepare() and take() are called from one thread at a time (the capture
// service's); the fill runs on a thread this object starts and joins.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace mv_core::image {

class WarmBuffer {
public:
    WarmBuffer() = default;
    WarmBuffer(const WarmBuffer&) = delete;
    WarmBuffer& operator=(const WarmBuffer&) = delete;

    // Starts writing a buffer of `bytes` unless one of that size is kept or
    // is being written already.
    void prepare(std::size_t bytes);

    // The kept buffer, its size `bytes`, when `bytes` fills at least half of
    // it (so a small crop holds no screen's worth of memory); it waits for a
    // fill still running. Otherwise an empty vector, and the buffer stays.
    std::vector<std::uint8_t> take(std::size_t bytes);

private:
    void fill(std::size_t bytes) noexcept;
    void wait_for_fill();

    std::mutex mutex_;
    std::vector<std::uint8_t> kept_;  // under mutex_
    std::size_t filling_bytes_ = 0;
    std::jthread fill_;  // last: joined before the buffer goes
};

}  // namespace mv_core::image
