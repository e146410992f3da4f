#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "mv-media/src/gif_recording/records.h"

namespace mv_media::gif_recording {

// The bounded channel from the grab loop to the encoder thread. The loop
// never waits on it: a full queue drops the frame. The encoder waits.
class FrameQueue {
public:
    static constexpr std::size_t kCapacity = 6;

    enum class Offer { Accepted, Full, ReceiverGone };

    Offer offer(GifFrame frame);
    // The next frame; none once the sending side is closed and all is taken.
    std::optional<GifFrame> receive();
    void close_sending();
    // The encoder has ended: later offers answer ReceiverGone.
    void close_receiving();

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<GifFrame> frames_;
    bool sending_closed_ = false;
    bool receiving_closed_ = false;
};

}  // namespace mv_media::gif_recording
