#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>

#include "app/src/shell/host/header_limits.h"
#include "app/src/shell/host/http.h"

namespace mirvane_lib::shell::host {

// One connection's byte stream for the HTTP parser. It starts with the bytes
// already read by the header gate, keeps what it reads past a request for the
// next one on the connection, and checks each request's line and headers
// against the limits as they arrive: a request over them gets its 414 or 431
// at once, and the stream fails from then on, so that the connection closes.
// Used by one connection thread.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(socket_t sock, std::string prefix, HeaderLimits limits,
                     std::time_t read_timeout_sec, std::time_t write_timeout_sec);

    // The next bytes start a request, whose header block is checked.
    void begin_request();
    // Bytes read from the socket and not yet taken by the parser.
    bool buffered() const { return offset_ < buffer_.size(); }
    // A request over the limits was answered; the connection must close.
    bool refused() const { return refused_; }
    // After a refusal: ends sending and drops what the client still sends
    // for a moment, so that closing does not reset the connection before the
    // client has read the answer.
    void linger();

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, std::size_t size) override;
    ssize_t write(const char* ptr, std::size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override;

private:
    // Reads what the socket has, waiting up to the read timeout: the byte
    // count, 0 at the end of the stream, -1 on a failure or a timeout.
    ssize_t fill();

    socket_t sock_;
    std::time_t read_timeout_sec_;
    httplib::detail::SocketStream socket_;  // writes and addresses
    HeaderLimits limits_;
    std::string buffer_;
    std::size_t offset_ = 0;
    std::optional<HeaderScanner> scanner_;
    bool refused_ = false;
};

}  // namespace mirvane_lib::shell::host
