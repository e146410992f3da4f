/*
 * Speaks raw bytes to a port on the loopback address through one blocking socket, using httplib's
 * socket helpers. The constructor connects, the send and read methods wait with select before they
 * touch the socket, and the destructor closes it. A failed connect leaves the socket invalid, so
 * check connected() before sending or reading.
 */
#include "app/tests/shell/host/raw_connection.h"

#include <chrono>
#include <cstring>

namespace mirvane_lib::shell::host {

RawConnection::RawConnection(int port) {
    sock_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sock_ == INVALID_SOCKET) return;
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(sock_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // Resetting the handle makes connected() false and keeps the destructor from closing the
        // socket twice.
        httplib::detail::close_socket(sock_);
        sock_ = INVALID_SOCKET;
    }
}

RawConnection::~RawConnection() {
    if (sock_ != INVALID_SOCKET) httplib::detail::close_socket(sock_);
}

bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        if (httplib::detail::select_write(sock_, 5, 0) <= 0) return false;
        const ssize_t sent = httplib::detail::send_socket(sock_, bytes.data(), bytes.size(), 0);
        if (sent <= 0) return false;
        // One send may take only part of the bytes: if 3 of 10 go out, the next round starts at
        // the fourth.
        bytes.remove_prefix(std::size_t(sent));
    }
    return true;
}

std::size_t RawConnection::send_until_answered(std::string_view chunk, std::size_t limit) {
    std::size_t total = 0;
    while (total < limit) {
        // A zero timeout only polls. A closed connection counts as readable too, so this ends the
        // loop for an answer and for a close.
        if (httplib::detail::select_read(sock_, 0, 0) > 0) break;
        if (httplib::detail::select_write(sock_, 0, 200 * 1000) <= 0) continue;
        const ssize_t sent = httplib::detail::send_socket(sock_, chunk.data(), chunk.size(), 0);
        if (sent <= 0) break;
        // The limit is checked before a send, so the total can pass it: with 4-byte chunks and a
        // limit of 10 it ends at 12.
        total += std::size_t(sent);
    }
    return total;
}

std::string RawConnection::read_all(int seconds) {
    std::string out;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
        // Short waits let the loop look at the deadline again about every 100 ms while the host is
        // silent.
        if (httplib::detail::select_read(sock_, 0, 100 * 1000) <= 0) continue;
        const ssize_t got = httplib::detail::read_socket(sock_, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        out.append(buffer, std::size_t(got));
    }
    return out;
}

std::string RawConnection::read_some(int seconds) {
    std::string out;
    char buffer[4096];
    // The wait starts afresh after each read, so the total time can exceed `seconds` while bytes
    // keep coming.
    while (httplib::detail::select_read(sock_, seconds, 0) > 0) {
        const ssize_t got = httplib::detail::read_socket(sock_, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        out.append(buffer, std::size_t(got));
    }
    return out;
}

}  // namespace mirvane_lib::shell::host
