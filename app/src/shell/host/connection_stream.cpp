/*
 * Serves the HTTP parser from a buffer that sits in front of a socket. read() hands out buffered
 * bytes first and calls fill() only when none are left; while a scanner is set, the bytes pass
 * through it before the parser gets them. begin_request() has to come before a request's first
 * read, because the scanner is dropped once a header block ends and later bytes go unchecked.
 * Writes go straight to the socket stream until a refusal sets the flag that makes further reads
 * and writes fail.
 */
#include "app/src/shell/host/connection_stream.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace mirvane_lib::shell::host {

namespace {

constexpr std::size_t kReadChunk = 16 * 1024;

}  // namespace

ConnectionStream::ConnectionStream(socket_t sock, std::string prefix, HeaderLimits limits,
                                   std::time_t read_timeout_sec, std::time_t write_timeout_sec)
    : sock_(sock),
      read_timeout_sec_(read_timeout_sec),
      socket_(sock, read_timeout_sec, 0, write_timeout_sec, 0),
      limits_(limits),
      buffer_(std::move(prefix)) {}

void ConnectionStream::begin_request() { scanner_.emplace(limits_); }

// Buffered bytes count as readable without asking the socket, which may stay silent when the next
// request has already arrived whole; waiting on it would then last the full read timeout.
bool ConnectionStream::is_readable() const {
    return buffered() || httplib::detail::select_read(sock_, read_timeout_sec_, 0) > 0;
}

bool ConnectionStream::is_writable() const { return !refused_ && socket_.is_writable(); }

ssize_t ConnectionStream::fill() {
    if (httplib::detail::select_read(sock_, read_timeout_sec_, 0) <= 0) return -1;
    if (offset_ == buffer_.size()) {
        buffer_.clear();
        offset_ = 0;
    }
    const std::size_t old_size = buffer_.size();
    // Grown by a whole chunk so the socket can write in place, then cut back to what came. A
    // result of 0 or -1 restores the old size.
    buffer_.resize(old_size + kReadChunk);
    const ssize_t got = httplib::detail::read_socket(sock_, buffer_.data() + old_size, kReadChunk,
                                                     CPPHTTPLIB_RECV_FLAGS);
    buffer_.resize(old_size + std::size_t(std::max<ssize_t>(got, 0)));
    return got;
}

ssize_t ConnectionStream::read(char* ptr, std::size_t size) {
    if (refused_) return -1;
    if (!buffered()) {
        const ssize_t got = fill();
        if (got <= 0) return got;
    }
    std::size_t count = std::min(size, buffer_.size() - offset_);
    if (scanner_) {
        std::size_t used = 0;
        const HeaderScan scan =
            scanner_->feed(std::string_view(buffer_).substr(offset_, count), used);
        if (scan == HeaderScan::UriTooLong || scan == HeaderScan::FieldsTooLarge) {
            const std::string_view answer = header_refusal(scan);
            socket_.write(answer.data(), answer.size());
            refused_ = true;
            return -1;
        }
        // Fewer bytes than offered are used when the header block ends among them: with 300
        // buffered and a block of 120, this read returns 120, and the other 180 go out unscanned
        // on later reads.
        count = used;
        if (scan == HeaderScan::Complete) scanner_.reset();
    }
    std::memcpy(ptr, buffer_.data() + offset_, count);
    offset_ += count;
    return static_cast<ssize_t>(count);
}

void ConnectionStream::linger() {
#ifdef _WIN32
    shutdown(sock_, SD_SEND);
#else
    shutdown(sock_, SHUT_WR);
#endif
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    char sink[4096];
    // Two limits end the loop: about one second in all, or 100 ms without a byte.
    while (std::chrono::steady_clock::now() < until &&
           httplib::detail::select_read(sock_, 0, 100 * 1000) > 0) {
        if (httplib::detail::read_socket(sock_, sink, sizeof(sink), 0) <= 0) return;
    }
}

ssize_t ConnectionStream::write(const char* ptr, std::size_t size) {
    if (refused_) return -1;
    return socket_.write(ptr, size);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    socket_.get_remote_ip_and_port(ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    socket_.get_local_ip_and_port(ip, port);
}

socket_t ConnectionStream::socket() const { return sock_; }

}  // namespace mirvane_lib::shell::host
