/*
 * Polls a view through the caller's hooks until two successive grabs have identical pixels or the
 * deadline passes.
 */
#include "mv-core/src/scroll/settle.h"

#include <algorithm>

namespace mv_core::scroll {

Result<image::Image> wait_until_settled(const SettleHooks& hooks) {
    const auto deadline = hooks.now() + kSettleLimit;
    Result<image::Image> previous = hooks.grab();
    if (!previous) return previous;
    for (;;) {
        hooks.pause();
        Result<image::Image> next = hooks.grab();
        if (!next) return next;
        const auto before = previous->pixels();
        const auto after = next->pixels();
        // The four-iterator form compares lengths too, so pixel buffers of unequal length count as
        // different.
        if (std::equal(before.begin(), before.end(), after.begin(), after.end())) return next;
        if (hooks.now() >= deadline) return next;
        previous = std::move(next);
    }
}

}  // namespace mv_core::scroll
