#pragma once

#include <chrono>

namespace mv_core {

// The milliseconds from `from` to `to` as a float; 0 when `to` is earlier.
float ms_between(std::chrono::steady_clock::time_point from,
                 std::chrono::steady_clock::time_point to);

}  // namespace mv_core
