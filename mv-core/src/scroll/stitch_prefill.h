#pragma once

// Lengthens byte buffers with zeros on a thread of its own, ahead of their
// writer. The first write to fresh pages is most of the cost of filling a
// large buffer (tens of microseconds a page on some virtual machines); a
// scrolling capture waits for the screen to settle between frames, and that
// idle time can pay for it instead. Between start() and stop() the buffers
// belong to the helper: the owner must not touch them.

#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace mv_core::stitch {

class Prefill {
public:
    struct Job {
        std::vector<std::uint8_t>* buffer;
        std::size_t bytes;  // the length to reach; a buffer already as long is left alone
    };

    Prefill() = default;
    Prefill(const Prefill&) = delete;
    Prefill& operator=(const Prefill&) = delete;
    ~Prefill() { stop(); }

    // Lengthens each buffer to its length, doubling its capacity when it runs
    // out. Stops a run still going first.
    void start(std::vector<Job> jobs);

    // Ends the run soon (the buffers keep what was added so far, whole
    // zeros) and waits for it. Short buffers are the owner's to lengthen.
    void stop() noexcept;

private:
    std::jthread worker_;
};

}  // namespace mv_core::stitch
