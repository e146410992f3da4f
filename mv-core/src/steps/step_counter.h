#pragma once

#include <cstdint>
#include <optional>

// The recorder worker's bookkeeping over one recording, on its thread.
namespace mv_core::steps {

enum class JobKind : std::uint8_t { Click, DoubleClick, Key, Window };

// Counts the delivered steps, ends the recording at the step limit, and
// decides which double clicks go out: only one that directly follows a
// delivered click, naming that click's step. A double click after a click
// whose grab failed, or after a key or window step, would mark a step the
// user did not double-click. Not thread-safe.
class StepCounter {
public:
    // A limit of 0 ends the recording after the first step, as 1 does.
    explicit StepCounter(std::uint32_t limit) : limit_(limit) {}

    struct Delivered {
        std::uint32_t index = 0;     // steps delivered before this one
        std::uint32_t count = 0;     // steps delivered now
        bool limit_reached = false;  // the recording ends with this step
    };
    // A job of `kind` (not DoubleClick) was grabbed and handed over.
    Delivered delivered(JobKind kind);
    // A job was dropped (its grab failed).
    void dropped() { last_was_delivered_click_ = false; }
    // A double-click job: the index of the step it completes, or none.
    std::optional<std::uint32_t> double_click();

    std::uint32_t count() const noexcept { return count_; }

private:
    std::uint32_t limit_;
    std::uint32_t count_ = 0;
    bool last_was_delivered_click_ = false;
};

}  // namespace mv_core::steps
