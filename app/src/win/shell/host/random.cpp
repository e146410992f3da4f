/*
 * Fills a buffer with random bytes from the system's preferred generator.
 */
#include <windows.h>

#include <bcrypt.h>

#include <limits>

#include "app/src/shell/host/secret.h"

namespace mirvane_lib::shell::host {

bool fill_random(std::span<std::uint8_t> out) noexcept {
    // Checked first, since the length is passed as a ULONG and a larger one would be cut short.
    if (out.size() > std::numeric_limits<ULONG>::max()) return false;
    const NTSTATUS status = BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    return BCRYPT_SUCCESS(status);
}

}  // namespace mirvane_lib::shell::host
