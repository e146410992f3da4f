#pragma once

#include <string_view>

namespace mv_core::win::steps {

// "[steps] <line>" on standard error while MV_STEPS_TRACE is set (looked up
// for every line); a failed write is ignored.
void trace(std::string_view line) noexcept;

}  // namespace mv_core::win::steps
