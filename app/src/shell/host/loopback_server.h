#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "app/src/shell/host/header_gate.h"
#include "app/src/shell/host/header_limits.h"
#include "app/src/shell/host/http.h"
#include "app/src/shell/host/task_pool.h"

namespace mirvane_lib::shell::host {

// One open connection, on the thread that serves it.
struct Connection {
    socket_t sock = INVALID_SOCKET;
    std::atomic<std::int64_t> deadline_ms{0};  // 0: no deadline
    bool close_after = false;
    bool passed = false;                  // the request passed the checks
    httplib::Request* request = nullptr;  // the request being answered
};

// The connection the calling thread serves; null on other threads.
Connection* current_connection();

// Cuts off connections whose client takes too long to send a request.
class ConnectionWatch {
public:
    ConnectionWatch();
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    void add(Connection* connection);
    // After this the socket is never touched again here.
    void remove(Connection* connection);
    // Ends every open connection's wait for its client.
    void cut_all();
    static void arm(Connection* connection, int seconds);
    static void disarm(Connection* connection);

private:
    void run() noexcept;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::set<Connection*> open_;
    bool stopping_ = false;
    std::thread thread_;  // last: joins before the rest goes
};

// The accepting thread hands each new connection to the header gate at once.
class GateQueue : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

// Requests wait in the header gate until their headers are in; only then does
// a connection take one of the connection threads, and it keeps it only while
// its requests pass the checks.
class LoopbackServer : public httplib::Server {
public:
    struct Settings {
        HeaderLimits limits;
        std::size_t max_connections = 48;
        std::size_t max_waiting = 512;
        int header_seconds = 10;
        int idle_seconds = 5;
    };

    LoopbackServer(ConnectionWatch& watch, Settings settings);

    socket_t listening_socket() const { return svr_sock_; }
    // Closes the listening socket of a server that is not going to run.
    void close_listening_socket();
    // After the server stopped: closes waiting and open connections and joins
    // their threads.
    void stop_connections();

private:
    bool process_and_close_socket(socket_t sock) override;
    // On the gate's thread. Beyond the cap a connection is closed unanswered.
    void hand_over(socket_t sock, std::string bytes);
    void serve(socket_t sock, std::string bytes) noexcept;
    void serve_requests(Connection& connection, std::string bytes);

    ConnectionWatch& watch_;
    const Settings settings_;
    std::unique_ptr<TaskPool> connections_;
    HeaderGate gate_;  // last: its thread hands connections to the rest
};

}  // namespace mirvane_lib::shell::host
