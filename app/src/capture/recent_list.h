#pragma once

// The shape both recent lists share (captures and GIFs): shared records
// under one mutex, oldest first, held only for an append or a walk.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace mirvane_lib::capture {

template <typename Record>
void keep_newest(std::mutex& lock, std::deque<std::shared_ptr<Record>>& list,
                 std::shared_ptr<Record> record, std::size_t limit) {
    std::lock_guard guard(lock);
    list.push_back(std::move(record));
    while (list.size() > limit) list.pop_front();
}

// Searched from the newest; null when no record has the id.
template <typename Record>
std::shared_ptr<Record> find_by_id(std::mutex& lock,
                                   const std::deque<std::shared_ptr<Record>>& list,
                                   std::uint64_t id) {
    std::lock_guard guard(lock);
    const auto found = std::find_if(list.rbegin(), list.rend(),
                                    [id](const auto& record) { return record->id == id; });
    return found == list.rend() ? nullptr : *found;
}

}  // namespace mirvane_lib::capture
