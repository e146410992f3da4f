/*
 * Formats a diagnostic line straight to stderr, separate from the program's log.
 */
#include "mv-core/src/win/steps/trace.h"

#include <cstdio>
#include <cstdlib>

namespace mv_core::win::steps {

void trace(std::string_view line) noexcept {
    if (std::getenv("MV_STEPS_TRACE") == nullptr) return;
    // The precision bounds the read, since a string_view need not end in a null.
    std::fprintf(stderr, "[steps] %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace mv_core::win::steps
