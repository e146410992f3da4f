/*
 * Keeps a bounded queue of numbered events per window label and lets streams wait for new ones. A
 * stream gets its starting id from open_stream(), then repeats wait() with the last id it has and
 * reports what it wrote through delivered(). All state is guarded by one mutex, and one condition
 * variable wakes the waiters of all labels, each of which checks its own label again.
 */
#include "app/src/shell/host/events.h"

#include "mv-core/src/log/facade.h"

namespace mirvane_lib::shell::host {

EventHub::EventHub(std::size_t capacity_per_label)
    : capacity_(capacity_per_label ? capacity_per_label : 1) {}

void EventHub::add_label(const std::string& label) {
    std::lock_guard lock(mutex_);
    // Adding a label twice leaves its queue as it was, with its ids and held events.
    queues_.try_emplace(label);
}

void EventHub::remove_label(const std::string& label) {
    {
        std::lock_guard lock(mutex_);
        queues_.erase(label);
    }
    changed_.notify_all();
}

bool EventHub::has_label(const std::string& label) const {
    std::lock_guard lock(mutex_);
    return queues_.count(label) != 0;
}

bool EventHub::label_open(const std::string& label) const {
    std::lock_guard lock(mutex_);
    return !shut_down_ && queues_.count(label) != 0;
}

void EventHub::trim(Queue& queue) {
    // Runs under the lock after each single push, so the queue is at most one event over and one
    // removal is enough.
    if (queue.events.size() <= capacity_) return;
    // Never silently: an undelivered event that falls out is lost to the page.
    if (queue.events.front().id > queue.delivered) {
        mv_core::log::log_warn("mirvane_lib::shell",
                               "page host: too many held events, oldest dropped");
    }
    queue.events.pop_front();
}

bool EventHub::push(const std::string& label, std::string data) {
    {
        std::lock_guard lock(mutex_);
        auto found = queues_.find(label);
        if (found == queues_.end()) return false;
        Queue& queue = found->second;
        // The id is taken under the same lock as the append, so ids rise along the queue; wait()
        // relies on this when it looks only at the last event.
        queue.events.push_back(PageEvent{queue.next_id++, std::move(data)});
        trim(queue);
    }
    changed_.notify_all();
    return true;
}

void EventHub::push_all(const std::string& data) {
    {
        std::lock_guard lock(mutex_);
        for (auto& [label, queue] : queues_) {
            queue.events.push_back(PageEvent{queue.next_id++, data});
            trim(queue);
        }
    }
    changed_.notify_all();
}

std::optional<std::uint64_t> EventHub::open_stream(const std::string& label,
                                                   std::optional<std::uint64_t> last_seen) {
    std::lock_guard lock(mutex_);
    auto found = queues_.find(label);
    if (found == queues_.end() || shut_down_) return std::nullopt;
    // With next_id at 6, a last_seen of 5 is taken as it is, while 6 or more falls back to the
    // delivered mark.
    const Queue& queue = found->second;
    // An id from the future (another run, a forged header) counts as none.
    if (last_seen && *last_seen < queue.next_id) return *last_seen;
    return queue.delivered;
}

std::vector<PageEvent> EventHub::wait(const std::string& label, std::uint64_t cursor,
                                      std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::vector<PageEvent> out;
    auto ready = [&] {
        // Shutdown and a removed label count as ready, so that a waiter returns at once instead of
        // sitting out its timeout.
        if (shut_down_) return true;
        auto found = queues_.find(label);
        if (found == queues_.end()) return true;
        const auto& events = found->second.events;
        return !events.empty() && events.back().id > cursor;
    };
    changed_.wait_for(lock, timeout, ready);
    if (shut_down_) return out;
    auto found = queues_.find(label);
    if (found == queues_.end()) return out;
    // Events are copied and stay queued until trim() drops them, so a reconnecting stream can
    // still ask for them.
    for (const PageEvent& event : found->second.events) {
        if (event.id > cursor) out.push_back(event);
    }
    return out;
}

void EventHub::delivered(const std::string& label, std::uint64_t id) {
    std::lock_guard lock(mutex_);
    auto found = queues_.find(label);
    // The mark only rises: when one stream reports 7 and a slower one then reports 5, it stays at
    // 7.
    if (found != queues_.end() && id > found->second.delivered) found->second.delivered = id;
}

void EventHub::shutdown() {
    {
        std::lock_guard lock(mutex_);
        shut_down_ = true;
    }
    changed_.notify_all();
}

}  // namespace mirvane_lib::shell::host
