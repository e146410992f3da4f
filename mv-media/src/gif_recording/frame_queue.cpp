/*
 * Hands frames from one thread to another under a single mutex: offer answers at once, while
 * receive sleeps until a frame arrives or the sending side closes.
 */
#include "mv-media/src/gif_recording/frame_queue.h"

namespace mv_media::gif_recording {

FrameQueue::Offer FrameQueue::offer(GifFrame frame) {
    {
        std::lock_guard lock(mutex_);
        if (receiving_closed_) return Offer::ReceiverGone;
        if (frames_.size() >= kCapacity) return Offer::Full;
        frames_.push_back(std::move(frame));
    }
    ready_.notify_one();
    return Offer::Accepted;
}

std::optional<GifFrame> FrameQueue::receive() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !frames_.empty() || sending_closed_; });
    // Frames still queued when the sending side closes are handed out first; only an empty queue
    // ends the receiver's loop.
    if (frames_.empty()) return std::nullopt;
    GifFrame frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
}

void FrameQueue::close_sending() {
    {
        std::lock_guard lock(mutex_);
        sending_closed_ = true;
    }
    ready_.notify_all();
}

void FrameQueue::close_receiving() {
    std::lock_guard lock(mutex_);
    receiving_closed_ = true;
    frames_.clear();
}

}  // namespace mv_media::gif_recording
