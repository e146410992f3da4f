#pragma once

// Byte buffers lengthened with zeros on a thread of their own, ahead of
// their writer. The first write to fresh pages is most of the cost of
// filling a large buffer (tens of microseconds a page on some virtual
// machines); a scrolling capture waits for the screen to settle between
// frames, and that idle time can pay for it instead. A buffer never grows
// into fresh pages in one go either: when the writer expects to run out of
// capacity, a spare half as large again is filled beside it, and the
// content moves over when it does.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace mv_core::scroll {

struct GrowingBuffer {
    std::vector<std::uint8_t> bytes;  // the content, then zeros
    std::vector<std::uint8_t> spare;  // zeros: the next, larger buffer
};

// Makes `buffer.bytes` at least `length` long, keeping its first `keep`
// bytes; moves to the spare (finishing it first) when the capacity is short.
void lengthen(GrowingBuffer& buffer, std::size_t length, std::size_t keep);

// The helper thread, started with the first run and kept for the next
// ones (starting a thread is slow under Wine). Between start() and stop()
// the buffers belong to it: the owner must not touch them.
class Prefill {
public:
    struct Job {
        GrowingBuffer* buffer;
        std::size_t bytes;    // the length the writer needs next
        std::size_t horizon;  // the length it expects to need in a while
    };

    Prefill() = default;
    Prefill(const Prefill&) = delete;
    Prefill& operator=(const Prefill&) = delete;
    ~Prefill();

    // Lengthens each buffer towards its length within its capacity, then
    // fills its spare when the horizon lies beyond that capacity. Stops a
    // run still going first.
    void start(std::vector<Job> jobs);

    // Ends the run soon (the buffers keep what was added so far, whole
    // zeros) and waits for it.
    void stop() noexcept;

private:
    void serve(const std::stop_token& stop) noexcept;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<Job> jobs_;
    bool busy_ = false;  // a run is wanted or going
    bool quit_ = false;  // the helper thread shall end
    std::atomic<bool> cancel_{false};
    std::jthread worker_;  // last: stopped and joined first
};

}  // namespace mv_core::scroll
