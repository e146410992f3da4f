/*
 * Measures the time between two clock points as float milliseconds.
 */
#include "mv-core/src/service/records.h"

namespace mv_core::service {

float ms_between(Clock::time_point from, Clock::time_point to) {
    if (to <= from) return 0.0f;
    const auto span = to - from;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
    // Only the part below a second is counted here: 1.5 s splits into 1 and 500,000,000, giving
    // 1500.
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(span - seconds);
    const double total = static_cast<double>(seconds.count()) +
                         static_cast<double>(nanos.count()) / 1e9;
    return static_cast<float>(total * 1000.0);
}

}  // namespace mv_core::service
