#pragma once

// The step plan of a scrolling capture: how many wheel notches the next step
// sends, learned from how far the last one moved, and when the capture ends.
// Pure bookkeeping; the Win32 loop sends the input and grabs the frames.

#include <cstdint>

#include "mv-core/src/scroll/stitch.h"

namespace mv_core::scroll {

inline constexpr std::uint32_t kFirstNotches = 3;
inline constexpr std::uint32_t kMinNotches = 1;
inline constexpr std::uint32_t kMaxNotches = 15;
// Each step aims to move this share of the visible body.
inline constexpr double kBodyShare = 0.6;
// The most content, in pixels, that one capture gathers.
inline constexpr std::uint64_t kMaxContentPixels = std::uint64_t{1} << 27;

// The notches of the next step after `notches` moved the content by
// `match.offset` rows over a view `span` rows long.
std::uint32_t next_notches(std::uint32_t span, const StitchMatch& match, std::uint32_t notches);

// What to do with a frame just grabbed.
enum class StepOutcome : std::uint8_t {
    Keep,        // it moved: keep it and step again
    KeepAndEnd,  // it moved, and the content limit is reached
    Drop,        // no movement: drop it and try once more
    DropAndEnd,  // no movement twice in a row: the content has ended
};

// The state of one capture's steps. `span` is the area's length in the
// scroll direction, `cross` its length across; the first frame is kept.
class StepPlan {
public:
    StepPlan(std::uint32_t span, std::uint32_t cross, std::uint64_t max_frames);

    // False once the frame limit is reached: end before stepping.
    bool may_step() const noexcept { return kept_ < max_frames_; }
    std::uint32_t notches() const noexcept { return notches_; }
    std::uint64_t kept() const noexcept { return kept_; }

    // Judges the comparison of the last kept frame with the new one.
    StepOutcome judge(const StitchMatch& match);

private:
    std::uint32_t span_;
    std::uint32_t cross_;
    std::uint64_t max_frames_;
    std::uint64_t kept_ = 1;
    std::uint64_t total_;  // content length gathered, in rows of the span
    std::uint32_t notches_ = kFirstNotches;
    bool still_once_ = false;  // the last step did not move
};

}  // namespace mv_core::scroll
