/*
 * Holds at most one waiting image per label under one mutex: put stores or overwrites it, and take
 * moves it out and erases the entry, so the next put returns true again.
 */
#include "app/src/shell/latest_frames.h"

namespace mirvane_lib::shell {

bool LatestFrames::put(const std::string& label, mv_core::image::Image frame) {
    std::lock_guard lock(mutex_);
    const auto [at, inserted] = waiting_.insert_or_assign(label, std::move(frame));
    return inserted;
}

std::optional<mv_core::image::Image> LatestFrames::take(const std::string& label) {
    std::lock_guard lock(mutex_);
    const auto at = waiting_.find(label);
    if (at == waiting_.end()) return std::nullopt;
    std::optional<mv_core::image::Image> frame(std::move(at->second));
    waiting_.erase(at);
    return frame;
}

}  // namespace mirvane_lib::shell
