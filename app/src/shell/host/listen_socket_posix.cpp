#include "app/src/shell/host/listen_socket.h"

namespace mirvane_lib::shell::host {

// Without SO_REUSEPORT no other socket may bind an address that a socket
// listens on; SO_REUSEADDR is not needed for a port the system picks.
void set_exclusive_options(socket_t) {}

bool binds_exclusively(socket_t sock) {
    int shared = 0;
#ifdef SO_REUSEPORT
    socklen_t size = sizeof(shared);
    if (getsockopt(sock, SOL_SOCKET, SO_REUSEPORT, &shared, &size) != 0) return false;
#else
    (void)sock;
#endif
    return shared == 0;
}

}  // namespace mirvane_lib::shell::host
