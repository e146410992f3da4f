#pragma once

// Waiting for scrolled content to come to rest: grab, pause, grab again
// until two grabs agree or the time runs out. The caller supplies the grab,
// the pause and the clock, so the waiting runs without a screen.

#include <chrono>
#include <functional>

#include "mv-core/src/base/result.h"
#include "mv-core/src/image/image.h"

namespace mv_core::scroll {

inline constexpr std::chrono::milliseconds kSettleInterval{70};
inline constexpr std::chrono::milliseconds kSettleLimit{900};

struct SettleHooks {
    std::function<Result<image::Image>()> grab;
    std::function<void()> pause;  // about kSettleInterval
    std::function<std::chrono::steady_clock::time_point()> now;
};

// The first grab equal to the one before it, or the latest grab once
// kSettleLimit has passed since the start; a grab error at once.
Result<image::Image> wait_until_settled(const SettleHooks& hooks);

}  // namespace mv_core::scroll
