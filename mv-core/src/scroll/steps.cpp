/*
 * Adapts the wheel step of a scrolling capture to the movement just measured and decides whether
 * the capture goes on. A moving match updates the notches and the totals; a still one changes only
 * the flag that the next movement clears.
 */
#include "mv-core/src/scroll/steps.h"

#include <algorithm>
#include <cmath>

namespace mv_core::scroll {

std::uint32_t next_notches(std::uint32_t span, const StitchMatch& match, std::uint32_t notches) {
    std::int64_t body = std::int64_t{span} - match.header - match.footer;
    if (body < 2) body = 1;
    const double per_notch =
        std::max(static_cast<double>(match.offset) / std::max<std::uint32_t>(notches, 1), 1.0);
    // With span 1000, header and footer 100 each, and 300 rows moved by 3 notches, the body is 800
    // and 480 / 100 rounds down to 4 notches.
    const double wanted = std::floor(static_cast<double>(body) * kBodyShare / per_notch);
    if (!(wanted >= kMinNotches)) return kMinNotches;  // also a NaN
    if (wanted >= kMaxNotches) return kMaxNotches;
    return static_cast<std::uint32_t>(wanted);
}

StepPlan::StepPlan(std::uint32_t span, std::uint32_t cross, std::uint64_t max_frames)
    : span_(span), cross_(cross), max_frames_(max_frames), total_(span) {}

StepOutcome StepPlan::judge(const StitchMatch& match) {
    if (match.identical || match.offset == 0) {
        // One still step may be a slow page; two in a row are its end.
        if (still_once_) return StepOutcome::DropAndEnd;
        still_once_ = true;
        return StepOutcome::Drop;
    }
    still_once_ = false;
    notches_ = next_notches(span_, match, notches_);
    ++kept_;
    total_ += match.offset;
    return total_ * cross_ > kMaxContentPixels ? StepOutcome::KeepAndEnd : StepOutcome::Keep;
}

}  // namespace mv_core::scroll
