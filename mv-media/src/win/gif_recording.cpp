/*
 * Connects the recording loop to the real screen, keyboard, clock and status bubble. record_gif
 * builds a world on its stack and runs the whole loop over it, so the call blocks until the
 * recording has ended. The loop calls the world's methods on that same thread; only the function
 * from encoder_thread_namer runs on the encoder's.
 */
#include "mv-media/src/win/gif_recording.h"

#include <windows.h>

#include <optional>
#include <thread>

#include "mv-core/src/win/countdown.h"
#include "mv-core/src/win/screen.h"
#include "mv-core/src/win/threads/message_thread.h"
#include "mv-media/src/gif_recording/loop.h"

namespace mv_media::win::gif_recording {
namespace {

using mv_media::gif_recording::Clock;
namespace countdown = mv_core::win::countdown;
namespace message_thread = mv_core::win::threads::message_thread;
namespace screen = mv_core::win::screen;

// The real screen, keyboard and bubble for the recording loop.
class ScreenWorld : public mv_media::gif_recording::RecordingWorld {
public:
    ScreenWorld(const Rect& area, const Rect& bubble_monitor, std::uint32_t dpi,
                const GifOptions& options, const StopCheck& stop)
        : area_(area), bubble_monitor_(bubble_monitor), dpi_(dpi), options_(options), stop_(stop) {}

    Clock::time_point now() override { return Clock::now(); }
    void sleep_for(std::chrono::microseconds duration) override {
        std::this_thread::sleep_for(duration);
    }
    // The high bit tells whether the key is down now, whichever window has the focus; the low bit
    // is left out.
    bool escape_down() override { return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0; }
    // An empty stop function never asks to stop; Esc and the time limit remain.
    bool stop_requested() override { return stop_ && stop_(); }

    Result<std::vector<std::uint8_t>> grab() override {
        auto bitmap = screen::grab_rect(
            area_, options_.draw_cursor ? screen::IncludeCursor::Yes : screen::IncludeCursor::No);
        if (!bitmap) return std::move(bitmap).error();
        const std::span<std::uint8_t> pixels = bitmap->pixels();
        // Copied out, because the bitmap ends with this call while the frame travels on to the
        // encoder thread.
        return std::vector<std::uint8_t>(pixels.begin(), pixels.end());
    }

    void show_bubble(std::uint32_t seconds) override {
        // Bubbles move but never assign: their windows point at their state.
        bubble_.reset();
        // On failure bubble_ stays empty and the later bubble calls do nothing.
        if (auto made = countdown::show_bubble(bubble_monitor_, dpi_, seconds, options_.label)) {
            bubble_.emplace(std::move(*made));
        }
    }
    void update_bubble(std::uint32_t seconds) override {
        if (bubble_) bubble_->show_number(seconds);
    }
    void pump_bubble() override {
        if (bubble_) countdown::dispatch_paint(bubble_->window());
    }
    void hide_bubble() override { bubble_.reset(); }
    std::function<void()> encoder_thread_namer() override {
        return [] { message_thread::name_current_thread(L"mv-gif-encoder"); };
    }

private:
    Rect area_;
    Rect bubble_monitor_;
    std::uint32_t dpi_;
    // References, not copies: the caller's options and stop function must outlive this object.
    const GifOptions& options_;
    const StopCheck& stop_;
    std::optional<countdown::Bubble> bubble_;
};

}  // namespace

Result<GifRecording> record_gif(const Rect& area, const Rect& bubble_monitor, std::uint32_t dpi,
                                const GifOptions& options, const StopCheck& stop) {
    ScreenWorld world(area, bubble_monitor, dpi, options, stop);
    return mv_media::gif_recording::record_loop(area, options, world);
}

}  // namespace mv_media::win::gif_recording
