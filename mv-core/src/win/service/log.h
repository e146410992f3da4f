#pragma once

// The service's log lines, all with the target mv_core::win::service.

#include <string>
#include <string_view>

namespace mv_core::win::service {

inline constexpr std::string_view kLogTarget = "mv_core::win::service";

bool info_enabled();
bool warn_enabled();
void log_info(const std::string& message);
void log_warn(const std::string& message);

}  // namespace mv_core::win::service
