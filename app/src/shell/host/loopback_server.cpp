/*
 * Serves HTTP connections whose request headers have already been read, and cuts off those that
 * overrun a deadline. An accepted socket goes to the header gate, comes back through hand_over()
 * with the bytes read so far, and is served by serve() on a pool thread until serve_requests()
 * ends. Meanwhile the ConnectionWatch thread compares each registered connection's deadline with
 * the clock and shuts down late sockets, which wakes the thread blocked on them.
 */
#include "app/src/shell/host/loopback_server.h"

#include <algorithm>
#include <chrono>

#include "app/src/shell/host/connection_stream.h"
#include "mv-core/src/log/facade.h"

namespace mirvane_lib::shell::host {

namespace {

constexpr std::string_view kLogTarget = "mirvane_lib::shell";

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

thread_local Connection* t_connection = nullptr;

}  // namespace

Connection* current_connection() { return t_connection; }

ConnectionWatch::ConnectionWatch() : thread_([this] { run(); }) {}

ConnectionWatch::~ConnectionWatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ConnectionWatch::add(Connection* connection) {
    std::lock_guard lock(mutex_);
    open_.insert(connection);
}

// run() holds the same lock while it walks the set, so once this returns it no longer uses the
// pointer, and serve() may let its stack object go.
void ConnectionWatch::remove(Connection* connection) {
    std::lock_guard lock(mutex_);
    open_.erase(connection);
}

// Only shuts the sockets down; closing them stays with the serving threads.
void ConnectionWatch::cut_all() {
    std::lock_guard lock(mutex_);
    for (Connection* connection : open_) httplib::detail::shutdown_socket(connection->sock);
}

// The deadline is atomic, so no lock is needed. At 10000 ms, 5 seconds give 15000; with ticks at
// 14950 and 15050, run() cuts at the second.
void ConnectionWatch::arm(Connection* connection, int seconds) {
    if (connection) connection->deadline_ms = now_ms() + std::int64_t(seconds) * 1000;
}

void ConnectionWatch::disarm(Connection* connection) {
    if (connection) connection->deadline_ms = 0;
}

void ConnectionWatch::run() noexcept {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, std::chrono::milliseconds(100));
        const std::int64_t now = now_ms();
        for (Connection* connection : open_) {
            const std::int64_t deadline = connection->deadline_ms;
            if (deadline != 0 && now > deadline) {
                // Cleared so that later ticks do not shut the same socket down again.
                connection->deadline_ms = 0;
                httplib::detail::shutdown_socket(connection->sock);
            }
        }
    }
}

LoopbackServer::LoopbackServer(ConnectionWatch& watch, Settings settings)
    : watch_(watch),
      settings_(settings),
      connections_(std::make_unique<TaskPool>(std::max<std::size_t>(settings.max_connections, 1),
                                              std::max<std::size_t>(settings.max_connections, 1))),
      gate_({settings.limits, settings.max_waiting, settings.header_seconds},
            [this](socket_t sock, std::string bytes) { hand_over(sock, std::move(bytes)); }) {}

void LoopbackServer::close_listening_socket() {
    const socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock != INVALID_SOCKET) httplib::detail::close_socket(sock);
}

void LoopbackServer::stop_connections() {
    // The gate stops first so that it hands over nothing more, the cut then wakes threads waiting
    // for their clients, and only then can the pool be joined without a long wait.
    gate_.stop();
    watch_.cut_all();
    connections_.reset();
}

// Neither serves nor closes the socket: the gate takes it over, and the accepting thread is free
// at once.
bool LoopbackServer::process_and_close_socket(socket_t sock) {
    gate_.admit(sock);
    return true;
}

void LoopbackServer::hand_over(socket_t sock, std::string bytes) {
    // Shared, because a std::function must be copyable and a copy of the task should not copy the
    // bytes.
    auto held = std::make_shared<std::string>(std::move(bytes));
    const bool queued =
        connections_ && connections_->submit([this, sock, held] { serve(sock, std::move(*held)); });
    if (!queued) {
        httplib::detail::shutdown_socket(sock);
        httplib::detail::close_socket(sock);
    }
}

void LoopbackServer::serve(socket_t sock, std::string bytes) noexcept {
    Connection connection;
    connection.sock = sock;
    watch_.add(&connection);
    t_connection = &connection;
    try {
        serve_requests(connection, std::move(bytes));
    } catch (...) {
        mv_core::log::log_error(kLogTarget, "page host: connection failed");
    }
    // Removed before the socket closes; otherwise the watch could shut down a new connection that
    // got the same descriptor number.
    watch_.remove(&connection);
    t_connection = nullptr;
    httplib::detail::shutdown_socket(sock);
    httplib::detail::close_socket(sock);
}

void LoopbackServer::serve_requests(Connection& connection, std::string bytes) {
    ConnectionStream stream(connection.sock, std::move(bytes), settings_.limits, read_timeout_sec_,
                            write_timeout_sec_);
    const std::size_t most = keep_alive_max_count_ ? keep_alive_max_count_ : 1;
    for (std::size_t left = most; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        // The first request's headers are already in, so only later rounds wait. Buffered bytes
        // skip keep_alive(), which looks at the socket and would not see them.
        if (left != most) {
            ConnectionWatch::arm(&connection, settings_.idle_seconds + settings_.header_seconds);
            if (!stream.buffered() &&
                !httplib::detail::keep_alive(connection.sock, keep_alive_timeout_sec_)) {
                return;
            }
        }
        ConnectionWatch::arm(&connection, settings_.header_seconds);
        stream.begin_request();
        connection.passed = false;
        connection.close_after = false;
        bool closed = false;
        const bool ok = process_request(stream, left == 1, closed, [&](httplib::Request& req) {
            // Routes see the path as it was sent, escapes and all.
            req.path = req.target.substr(0, req.target.find('?'));
            connection.request = &req;
        });
        // The request lives only inside process_request(), so the pointer would dangle after it.
        connection.request = nullptr;
        if (stream.refused()) return stream.linger();
        if (!ok || closed || connection.close_after || !connection.passed) return;
    }
}

}  // namespace mirvane_lib::shell::host
