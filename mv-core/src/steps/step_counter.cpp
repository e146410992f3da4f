/*
 * Numbers delivered steps and remembers whether the last job was a delivered click.
 */
#include "mv-core/src/steps/step_counter.h"

namespace mv_core::steps {

StepCounter::Delivered StepCounter::delivered(JobKind kind) {
    Delivered out;
    out.index = count_;
    ++count_;
    out.count = count_;
    out.limit_reached = count_ >= limit_;
    last_was_delivered_click_ = kind == JobKind::Click;
    return out;
}

std::optional<std::uint32_t> StepCounter::double_click() {
    if (!last_was_delivered_click_) return std::nullopt;
    // Cleared so that one click is reported as doubled at most once.
    last_was_delivered_click_ = false;
    return count_ - 1;
}

}  // namespace mv_core::steps
