/*
 * Fills a buffer from the kernel's random source, looping because getrandom may return fewer bytes
 * than asked; any error except an interrupted call gives false.
 */
#include <sys/random.h>

#include <cerrno>

#include "app/src/shell/host/secret.h"

namespace mirvane_lib::shell::host {

bool fill_random(std::span<std::uint8_t> out) noexcept {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = getrandom(out.data() + done, out.size() - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace mirvane_lib::shell::host
