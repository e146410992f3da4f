#pragma once

#include <string_view>

namespace mv_core::win::pin {

// Logs a failure that no caller sees, at warning level with the target
// "mv_core::win::pin".
void warn(std::string_view message) noexcept;

}  // namespace mv_core::win::pin
