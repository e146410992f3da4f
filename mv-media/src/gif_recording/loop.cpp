/*
 * Paces one recording on the calling thread while a second thread encodes. record_loop checks the
 * size, starts the encoder thread and then, whenever a frame is due, grabs pixels and offers them
 * with their time to the queue, counting those that found it full. A stop request, Esc, the time
 * limit, a failed grab or an encoder that has given up ends the loop. The sending side must be
 * closed before the join, since the encoder waits on the queue, and the result may be read only
 * after the join.
 */
#include "mv-media/src/gif_recording/loop.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "mv-core/src/log/facade.h"
#include "mv-media/src/gif_recording/encoder_thread.h"
#include "mv-media/src/gif_recording/frame_queue.h"

namespace mv_media::gif_recording {
namespace {

using mv_core::IoError;
using std::chrono::milliseconds;
namespace log = mv_core::log;

// The target the recording has always logged under: log readers filter on it.
constexpr char kTarget[] = "mv_core::win::gifrec";
constexpr auto kEscapeWait = milliseconds(600);
constexpr auto kLongestSleep = milliseconds(15);

std::uint32_t clamp_fps(std::uint32_t fps) { return std::clamp<std::uint32_t>(fps, 5, 30); }

// At least one second, at most five minutes: 0 gives 1 s, 1000 gives 300 s.
std::chrono::seconds time_limit(std::uint32_t max_secs) {
    return std::chrono::seconds(max_secs == 0 ? 1 : std::min<std::uint32_t>(max_secs, 300));
}

std::uint32_t whole_ms(Clock::duration d) {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<milliseconds>(d).count());
}

// The encoder thread of one recording and what it shares with the grab
// loop. Going, it closes the sending side first, so that the join never
// waits for frames that will not come.
struct EncoderJob {
    EncoderJob() = default;
    EncoderJob(const EncoderJob&) = delete;
    EncoderJob& operator=(const EncoderJob&) = delete;
    ~EncoderJob() { queue.close_sending(); }

    FrameQueue queue;
    std::optional<EncodedGif> result;
    std::jthread thread;  // last: joined before the rest goes
};

struct Counters {
    std::uint32_t sent = 0;
    std::uint32_t skipped = 0;
};

}  // namespace

// Whole microseconds, rounded down: 30 gives 33333; 0 is first raised to 5 and gives 200000.
std::chrono::microseconds frame_interval(std::uint32_t fps) {
    return std::chrono::microseconds(1'000'000 / clamp_fps(fps));
}

Result<GifRecording> record_loop(const Rect& area, const GifOptions& options,
                                 RecordingWorld& world) {
    if (area.w < 1 || area.h < 1) return Error::empty_selection();
    const auto width = static_cast<std::uint32_t>(area.w);
    const auto height = static_cast<std::uint32_t>(area.h);
    // Multiplied in 64 bits, so that two large sides cannot wrap to a small product.
    if (std::uint64_t{width} * height > kMaxGifPixels) return Error::too_large(width, height);
    const std::uint32_t fps = clamp_fps(options.fps);
    const std::chrono::microseconds interval = frame_interval(fps);

    EncoderJob job;
    try {
        job.thread = std::jthread([&job, width, height, fps, name = world.encoder_thread_namer()] {
            // An exception leaving a thread's function would end the process, so it becomes an
            // empty result.
            try {
                if (name) name();
                job.result = encode_frames(job.queue, width, height, fps);
            } catch (...) {
                job.result.reset();
            }
            // Lets the grab loop learn of the failure at its next offer.
            if (!job.result) job.queue.close_receiving();
        });
    } catch (const std::system_error& e) {
        return Error::io(IoError::from_os(e.code().value()));
    }

    world.show_bubble(0);
    const Clock::time_point start = world.now();
    const Clock::time_point deadline = start + time_limit(options.max_secs);
    // An Esc still held from before would end the recording at once, so its release gets up to 600
    // ms. That time counts toward the limit, as start is already taken.
    while (world.escape_down() && world.now() - start < kEscapeWait)
        world.sleep_for(milliseconds(10));

    Counters count;
    Clock::time_point next = start;
    for (;;) {
        const Clock::time_point now = world.now();
        if (now >= deadline || world.stop_requested() || world.escape_down()) break;
        if (now < next) {
            // Slices of at most 15 ms, so that at 5 frames a second the 200 ms gap still answers
            // stop, Esc and paint messages.
            world.sleep_for(std::min<std::chrono::microseconds>(
                std::chrono::duration_cast<std::chrono::microseconds>(next - now), kLongestSleep));
            world.pump_bubble();
            continue;
        }
        next += interval;
        // With 100 ms between frames, one due at 500 but reached at 750 moves the next to 850, not
        // 600.
        if (next < now) next = now + interval;  // late: grab now, never catch up

        Result<std::vector<std::uint8_t>> pixels = world.grab();
        if (!pixels) {
            world.hide_bubble();
            // Nobody reads the result: what waits is dropped, so that the
            // encoder ends after its current frame.
            job.queue.close_sending();
            job.queue.close_receiving();
            job.thread.join();
            return std::move(pixels).error();
        }
        const FrameQueue::Offer offer = job.queue.offer({std::move(*pixels), now});
        if (offer == FrameQueue::Offer::ReceiverGone) break;
        ++(offer == FrameQueue::Offer::Accepted ? count.sent : count.skipped);
        world.update_bubble(static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::seconds>(now - start).count()));
    }

    world.hide_bubble();
    job.queue.close_sending();
    // Taken before the join, so that encoding the queued rest does not count as recorded time.
    const std::uint32_t duration_ms = whole_ms(world.now() - start);
    job.thread.join();
    if (!job.result) return Error::other("gif encoder failed");

    EncodedGif& gif = *job.result;
    log::log_info(
        kTarget, log::format_text(
                     "gif: {}x{} {} frames sent, {} written, {} skipped, {} ms, {} bytes", width,
                     height, count.sent, gif.frames, count.skipped, duration_ms, gif.bytes.size()));
    if (count.sent == 0) return Error::capture("no frames recorded");
    return GifRecording{std::move(gif.bytes), width,         height,
                        gif.frames,           count.skipped, duration_ms};
}

}  // namespace mv_media::gif_recording
