/*
 * Guards the list of open pin windows and the menu labels with a mutex each; readers get copies,
 * so a window may remove itself while a caller walks its copy.
 */
#include "mv-core/src/win/pin/shared.h"

#include <algorithm>

namespace mv_core::win::pin {

std::vector<HWND> PinShared::windows() const {
    std::lock_guard lock(windows_mutex_);
    return windows_;
}

void PinShared::add_window(HWND window) {
    std::lock_guard lock(windows_mutex_);
    windows_.push_back(window);
    // Stored under the lock, so the counter cannot end on an older size.
    open_count_.store(windows_.size());
}

void PinShared::remove_window(HWND window) {
    std::lock_guard lock(windows_mutex_);
    std::erase(windows_, window);
    open_count_.store(windows_.size());
}

PinLabels PinShared::labels() const {
    std::lock_guard lock(labels_mutex_);
    return labels_;
}

void PinShared::set_labels(PinLabels labels) {
    std::lock_guard lock(labels_mutex_);
    labels_ = std::move(labels);
}

}  // namespace mv_core::win::pin
