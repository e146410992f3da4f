#pragma once

#include <cstdint>

namespace mv_core::naming {

// What to do when the plain name is taken: number it (Shot_1), or first try
// the capture's millisecond (Shot_045), then number that. The settings store
// it by name ("increment", "timestamp").
enum class ConflictPolicy : std::uint8_t { Increment, Timestamp };

}  // namespace mv_core::naming
