/*
 * Decodes click buttons and pairs each click with the one before it to recognise double clicks.
 */
#include "mv-core/src/steps/clicks.h"

namespace mv_core::steps {
namespace {

// The comparison is inclusive, so a gap of exactly 450,000,000 ns already makes two single clicks.
constexpr std::int64_t kMaxGapNs = 449'999'999;
constexpr std::int64_t kMaxDistance = 6;

std::int64_t distance(std::int32_t a, std::int32_t b) {
    // Widened first, because the difference of two 32-bit coordinates can overflow 32 bits.
    const std::int64_t d = std::int64_t{a} - b;
    return d < 0 ? -d : d;
}

}  // namespace

ClickButton click_button(std::uint64_t code) {
    if (code == 1) return ClickButton::Right;
    if (code == 2) return ClickButton::Middle;
    return ClickButton::Left;
}

ClickKind ClickTracker::record(ClickButton button, Point point, std::int64_t time_ns) {
    const bool is_double = previous_ && previous_->button == button &&
                           time_ns - previous_->time_ns <= kMaxGapNs &&
                           distance(previous_->point.x, point.x) <= kMaxDistance &&
                           distance(previous_->point.y, point.y) <= kMaxDistance;
    // Replaced only after the comparison above has read the old click.
    previous_ = Click{button, point, time_ns};
    return is_double ? ClickKind::DoubleClick : ClickKind::Click;
}

}  // namespace mv_core::steps
