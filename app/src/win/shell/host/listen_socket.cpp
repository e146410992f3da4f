/*
 * Sets a socket to exclusive use of its address and reads that setting back.
 */
#include "app/src/shell/host/listen_socket.h"

namespace mirvane_lib::shell::host {

// SO_EXCLUSIVEADDRUSE alone: with SO_REUSEADDR set first, Windows refuses it.
void set_exclusive_options(socket_t sock) {
    // Must come before bind, since the option governs how the address is bound.
    BOOL yes = TRUE;
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof(yes));
}

bool binds_exclusively(socket_t sock) {
    BOOL exclusive = FALSE;
    int size = sizeof(exclusive);
    const int got = getsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                               reinterpret_cast<char*>(&exclusive), &size);
    // A failed query counts as not exclusive.
    return got == 0 && exclusive;
}

}  // namespace mirvane_lib::shell::host
