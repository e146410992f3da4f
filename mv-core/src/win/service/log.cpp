/*
 * Forwards the service's log lines to the logging facade under one fixed target; the level checks
 * ask by level alone, without it.
 */
#include "mv-core/src/win/service/log.h"

#include "mv-core/src/log/facade.h"

namespace mv_core::win::service {

bool info_enabled() { return logging::enabled(logging::Level::Info); }
bool warn_enabled() { return logging::enabled(logging::Level::Warn); }
void log_info(const std::string& message) { logging::log_info(kLogTarget, message); }
void log_warn(const std::string& message) { logging::log_warn(kLogTarget, message); }

}  // namespace mv_core::win::service
