#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mirvane_lib::shell::host {

// One pushed event as it goes on a page's stream.
struct PageEvent {
    std::uint64_t id = 0;  // counts up per label from 1
    std::string data;      // {"event": name, "payload": value}
};

// The events waiting for each window label's pages. An event sent before a
// page listens is held until the label's first stream opens, then delivered
// once. A stream that comes back with the last id it saw gets what it missed.
// Any thread may call it.
class EventHub {
public:
    // How many events each label keeps: undelivered ones plus the recent
    // ones a reconnecting stream may ask for again.
    explicit EventHub(std::size_t capacity_per_label = 4096);

    void add_label(const std::string& label);
    // The label's window is gone: its held events go too, and its streams end.
    void remove_label(const std::string& label);
    bool has_label(const std::string& label) const;

    // Queues `data` for `label`; false when the label is unknown.
    bool push(const std::string& label, std::string data);
    // Queues `data` for every label.
    void push_all(const std::string& data);

    // Where a new stream of `label` starts: after `last_seen` when the
    // browser names the last id it saw, else after what any earlier stream
    // was given. Nothing when the label is unknown.
    std::optional<std::uint64_t> open_stream(const std::string& label,
                                             std::optional<std::uint64_t> last_seen);
    // The events after `cursor`, waiting up to `timeout` for the first one.
    // Empty on timeout, when the label went away, or after shutdown().
    std::vector<PageEvent> wait(const std::string& label, std::uint64_t cursor,
                                std::chrono::milliseconds timeout);
    // A stream has written everything up to `id`.
    void delivered(const std::string& label, std::uint64_t id);

    bool label_open(const std::string& label) const;
    // Wakes every waiting stream for good.
    void shutdown();

private:
    struct Queue {
        std::deque<PageEvent> events;
        std::uint64_t next_id = 1;
        std::uint64_t delivered = 0;  // highest id any stream wrote
    };
    void trim(Queue& queue);

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Queue> queues_;
    bool shut_down_ = false;
};

}  // namespace mirvane_lib::shell::host
