#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/src/shell/host/http.h"

namespace mirvane_lib::shell::host {

// A bare TCP client of the host, for requests no HTTP client would send.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return sock_ != INVALID_SOCKET; }
    // False once the host no longer takes bytes.
    bool send(std::string_view bytes);
    // Sends `chunk` again and again until the host answers or closes, or
    // `limit` bytes are sent; gives the number of bytes sent.
    std::size_t send_until_answered(std::string_view chunk, std::size_t limit);
    // What the host sends until it closes the connection or `seconds` pass.
    std::string read_all(int seconds);
    // What the host sends until `seconds` pass without a byte, or it closes.
    std::string read_some(int seconds);

private:
    socket_t sock_ = INVALID_SOCKET;
};

}  // namespace mirvane_lib::shell::host
