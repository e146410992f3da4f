#include "mv-core/src/win/service/log.h"

namespace mv_core::win::service {

// Until the process-wide logger exists, the lines go nowhere.
bool info_enabled() { return false; }
bool warn_enabled() { return false; }
void log_info(const std::string&) {}
void log_warn(const std::string&) {}

}  // namespace mv_core::win::service
