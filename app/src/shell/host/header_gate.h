#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/src/shell/host/header_limits.h"
#include "app/src/shell/host/http.h"

namespace mirvane_lib::shell::host {

// Holds new connections until their request line and headers have arrived,
// all on one thread of its own, so that clients that trickle their headers
// hold no connection thread. A connection whose block is complete goes to
// `ready` with the bytes read so far; one over the limits gets its 414 or 431
// and is closed; one that takes longer than the deadline is closed. When
// `capacity` connections wait already, the one waiting longest is closed to
// make room: a client that sends its request at once gets through even when
// every place is held by slow ones.
class HeaderGate {
public:
    using Ready = std::function<void(socket_t sock, std::string bytes)>;

    struct Settings {
        HeaderLimits limits;
        std::size_t capacity = 512;
        int header_seconds = 10;
    };

    HeaderGate(Settings settings, Ready ready);
    ~HeaderGate();
    HeaderGate(const HeaderGate&) = delete;
    HeaderGate& operator=(const HeaderGate&) = delete;

    // Takes the socket over; it is closed here unless handed to `ready`.
    void admit(socket_t sock);
    // Closes every waiting connection and joins the thread.
    void stop();

private:
    struct Waiting;
    void run() noexcept;

    const Settings settings_;
    const Ready ready_;
    std::mutex mutex_;
    std::vector<socket_t> incoming_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace mirvane_lib::shell::host
