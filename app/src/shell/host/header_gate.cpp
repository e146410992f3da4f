/*
 * Runs one thread that polls new connections, feeds what they send to a header scanner and decides
 * which go on. admit() only queues a socket under the mutex; run() moves it into its own waiting
 * list, which no other thread touches. On each pass a connection is kept, handed to `ready`,
 * refused and drained, or closed. stop() sets a flag that the thread reads at the start of a pass,
 * and the thread closes what is left on its way out.
 */
#include "app/src/shell/host/header_gate.h"

#include <chrono>
#include <deque>

#include "mv-core/src/log/facade.h"

namespace mirvane_lib::shell::host {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 4096;
// New connections wait at most this long to be looked at.
constexpr int kPollMs = 5;
// How long a refused client may still send before its connection closes:
// closing with its bytes unread would reset the connection, and the client
// could lose the answer.
constexpr auto kDrainTime = std::chrono::seconds(1);

// The library maps poll() to WSAPoll() only inside its own header.
int poll_sockets(std::vector<pollfd>& sockets, int timeout_ms) {
#ifdef _WIN32
    return WSAPoll(sockets.data(), static_cast<ULONG>(sockets.size()), timeout_ms);
#else
    return ::poll(sockets.data(), static_cast<nfds_t>(sockets.size()), timeout_ms);
#endif
}

void end_sending(socket_t sock) {
#ifdef _WIN32
    shutdown(sock, SD_SEND);
#else
    shutdown(sock, SHUT_WR);
#endif
}

void close_connection(socket_t sock) {
    httplib::detail::shutdown_socket(sock);
    httplib::detail::close_socket(sock);
}

}  // namespace

struct HeaderGate::Waiting {
    socket_t sock;
    // The time limit for the headers at first; after a refusal, the end of the drain time instead.
    Clock::time_point deadline;
    HeaderScanner scanner;
    std::string bytes;
    bool draining = false;  // answered; what still comes is dropped
};

HeaderGate::HeaderGate(Settings settings, Ready ready)
    : settings_(settings), ready_(std::move(ready)), thread_([this] { run(); }) {}

HeaderGate::~HeaderGate() { stop(); }

void HeaderGate::admit(socket_t sock) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            incoming_.push_back(sock);
            return;
        }
    }
    // Once stopping, the thread may already have emptied the queue for the last time, so the
    // socket is closed here rather than left in it.
    close_connection(sock);
}

void HeaderGate::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // A second call, such as the destructor's after an explicit stop(), finds the thread joined
    // already and does nothing more. Must not be called from `ready`, which runs on this very
    // thread and cannot join itself.
    if (thread_.joinable()) thread_.join();
}

void HeaderGate::run() noexcept {
    std::deque<Waiting> waiting;  // oldest first
    std::vector<pollfd> polled;
    // At least 1, so that the list is never empty when its front is closed to make room.
    const std::size_t capacity = settings_.capacity ? settings_.capacity : 1;
    for (;;) {
        std::vector<socket_t> arrived;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            // The swap keeps the lock short: admit() never waits for polling or reading.
            arrived.swap(incoming_);
        }
        const Clock::time_point now = Clock::now();
        for (socket_t sock : arrived) {
            // Connections being drained take up places too. With a capacity of 512 and 512
            // waiting, the next arrival closes the front one, and the list stays at 512.
            if (waiting.size() >= capacity) {
                close_connection(waiting.front().sock);
                waiting.pop_front();
            }
            waiting.push_back({sock, now + std::chrono::seconds(settings_.header_seconds),
                               HeaderScanner(settings_.limits), std::string()});
        }

        polled.clear();
        // Entry i here belongs to waiting[i], so the list must not change before the loop below
        // has used the results; that loop collects the survivors in `kept` instead of erasing.
        for (const Waiting& entry : waiting) polled.push_back({entry.sock, POLLIN, 0});
        const int ready = polled.empty() ? 0 : poll_sockets(polled, kPollMs);
        // With no socket to poll, the sleep sets the pace; without it the loop would spin.
        if (polled.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));

        std::deque<Waiting> kept;
        const Clock::time_point after = Clock::now();
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            Waiting& entry = waiting[i];
            // Errors and hang-ups set revents as well; the read then returns 0 or less and the
            // connection is closed.
            if (ready > 0 && polled[i].revents != 0) {
                char chunk[kReadChunk];
                const ssize_t got =
                    httplib::detail::read_socket(entry.sock, chunk, sizeof(chunk), 0);
                if (got <= 0) {
                    close_connection(entry.sock);
                    continue;
                }
                if (entry.draining) {
                    // This branch leaves before the common deadline check below, so it needs its
                    // own; otherwise a client that keeps sending could stay past the drain time.
                    if (after > entry.deadline) {
                        close_connection(entry.sock);
                        continue;
                    }
                    kept.push_back(std::move(entry));
                    continue;
                }
                const std::string_view bytes(chunk, std::size_t(got));
                std::size_t used = 0;
                const HeaderScan scan = entry.scanner.feed(bytes, used);
                // The whole chunk is kept, not just the `used` part. If the block ends at byte 200
                // of 900, the other 700 have already left the socket and would be lost to whoever
                // takes the connection over.
                entry.bytes.append(bytes);
                if (scan == HeaderScan::Complete) {
                    // run() is noexcept, so an exception leaving it would end the program.
                    try {
                        ready_(entry.sock, std::move(entry.bytes));
                    } catch (...) {
                        mv_core::log::log_error("mirvane_lib::shell",
                                                "page host: a connection was lost");
                    }
                    continue;
                }
                if (scan != HeaderScan::NeedMore) {
                    const std::string_view answer = header_refusal(scan);
                    httplib::detail::send_socket(entry.sock, answer.data(), answer.size(),
                                                 CPPHTTPLIB_SEND_FLAGS);
                    // Only the sending side is shut, which tells the client that the answer is
                    // complete while its remaining bytes can still be read and dropped.
                    end_sending(entry.sock);
                    entry.draining = true;
                    entry.deadline = after + kDrainTime;
                    entry.bytes = std::string();
                    kept.push_back(std::move(entry));
                    continue;
                }
            }
            // Receiving bytes does not move the deadline: with the default of 10 seconds, a client
            // that sends one header byte per second is closed after about ten.
            if (after > entry.deadline) {
                close_connection(entry.sock);
                continue;
            }
            kept.push_back(std::move(entry));
        }
        waiting.swap(kept);
    }
    for (Waiting& entry : waiting) close_connection(entry.sock);
    std::lock_guard lock(mutex_);
    // Sockets admitted after the last swap are still queued here. The flag is set by now, so
    // admit() adds no more.
    for (socket_t sock : incoming_) close_connection(sock);
    incoming_.clear();
}

}  // namespace mirvane_lib::shell::host
