#pragma once

#include "app/src/shell/host/http.h"

namespace mirvane_lib::shell::host {

// Options for the listening socket that keep every other socket, of any
// process, from binding its address while the host listens. The library's
// own set lets another process of the same user share the port on Linux
// (SO_REUSEPORT), and on Windows asks for SO_EXCLUSIVEADDRUSE after
// SO_REUSEADDR, which Windows refuses.
void set_exclusive_options(socket_t sock);

// Whether the listening socket holds its address alone.
bool binds_exclusively(socket_t sock);

}  // namespace mirvane_lib::shell::host
