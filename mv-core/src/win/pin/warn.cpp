/*
 * Logs a warning and swallows whatever logging throws, since an exception leaving a noexcept
 * function ends the process.
 */
#include "mv-core/src/win/pin/warn.h"

#include "mv-core/src/log/facade.h"

namespace mv_core::win::pin {

void warn(std::string_view message) noexcept {
    try {
        logging::log_warn("mv_core::win::pin", message);
    } catch (...) {
    }
}

}  // namespace mv_core::win::pin
