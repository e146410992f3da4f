#include "mv-core/src/base/elapsed.h"

namespace mv_core {

float ms_between(std::chrono::steady_clock::time_point from,
                 std::chrono::steady_clock::time_point to) {
    if (to <= from) return 0.0f;
    // Whole seconds and the rest apart, so that long spans keep their
    // sub-millisecond part in the float.
    const auto span = to - from;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(span - seconds);
    const double total =
        static_cast<double>(seconds.count()) + static_cast<double>(nanos.count()) / 1e9;
    return static_cast<float>(total * 1000.0);
}

}  // namespace mv_core
