#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "mv-core/src/pin/labels.h"

namespace mv_core::win::pin {

using PinLabels = mv_core::pin::PinLabels;

// What the pin service, the pin thread and every pin window share. Each
// lock is held only to copy or change its data, never while a window is
// acted upon: a window's destruction takes the window lock to remove itself.
class PinShared {
public:
    explicit PinShared(PinLabels labels) : labels_(std::move(labels)) {}

    // The open pin windows in creation order.
    std::vector<HWND> windows() const;
    void add_window(HWND window);
    void remove_window(HWND window);
    // The number of open pins, read without a lock.
    std::uint64_t open_count() const noexcept { return open_count_.load(); }

    PinLabels labels() const;
    void set_labels(PinLabels labels);

private:
    mutable std::mutex windows_mutex_;
    std::vector<HWND> windows_;
    mutable std::mutex labels_mutex_;
    PinLabels labels_;
    std::atomic<std::uint64_t> open_count_{0};
};

}  // namespace mv_core::win::pin
