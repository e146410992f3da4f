#pragma once

// The clipboard held open by another thread for as long as the holder
// lives, as a busy clipboard manager holds it: every put of ours fails
// meanwhile.

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace mirvane_lib::testing_support {

class ClipboardHolder {
public:
    ClipboardHolder() {
        thread_ = std::thread([this] {
            const bool opened = OpenClipboard(nullptr) != FALSE;
            std::unique_lock lock(mutex_);
            held_ = opened;
            answered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return release_; });
            if (opened) CloseClipboard();
        });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return answered_; });
    }
    ~ClipboardHolder() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;

    // False when the thread could not open the clipboard.
    bool held() const {
        std::lock_guard lock(mutex_);
        return held_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool answered_ = false;
    bool release_ = false;
    std::thread thread_;
};

}  // namespace mirvane_lib::testing_support
