#include "mv-core/src/win/overlay/run_overlay.h"

#include <windows.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "mv-core/src/image/dim.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/overlay/window.h"

namespace mv_core::win::overlay {
namespace {

// The colour copy; a refusal shows in the overlay as a failed copy.
bool put_clipboard_text(const std::string& text) {
    return static_cast<bool>(clipboard::put_text(text));
}

// The dimmed copy of the last overlay's screen, kept for the next overlay of
// the same size. Writing 33 MB of pages the process has never touched costs
// far more than the dimming itself; a kept section is written over warm.
class KeptDimmed {
public:
    static KeptDimmed& instance() {
        static KeptDimmed kept;
        return kept;
    }

    // A section of the given size: the kept one when it fits, else a new one.
    Result<screen::ScreenBitmap> take(std::uint32_t width, std::uint32_t height) {
        {
            std::lock_guard lock(mutex_);
            if (kept_ && kept_->width() == width && kept_->height() == height) {
                screen::ScreenBitmap found = std::move(*kept_);
                kept_.reset();
                return found;
            }
            kept_.reset();  // another size: the screen has changed
        }
        return screen::create_dib(width, height);
    }

    void give_back(screen::ScreenBitmap bitmap) {
        std::lock_guard lock(mutex_);
        kept_ = std::move(bitmap);
    }

private:
    std::mutex mutex_;
    std::optional<screen::ScreenBitmap> kept_;
};

}  // namespace

Result<mv_core::overlay::OverlayOutcome> run_overlay(OverlayArgs args) {
    const auto started = std::chrono::steady_clock::now();
    const screen::ScreenBitmap& bright = args.screen;
    auto dimmed = KeptDimmed::instance().take(bright.width(), bright.height());
    if (!dimmed) return std::move(dimmed).error();
    GdiFlush();  // the grab's bits must be final before they are read
    image::dim_for_overlay(bright.pixels(), dimmed->pixels());

    mv_core::overlay::OverlayInput input;
    input.monitors = std::move(args.monitors);
    input.candidates.reserve(args.candidates.size());
    for (const window::WindowCandidate& candidate : args.candidates) {
        input.candidates.push_back(candidate.rect);
    }
    input.settings = std::move(args.settings);
    input.frozen = {bright.bits(), std::uint64_t{bright.width()} * 4, bright.width(),
                    bright.height()};
    input.virtual_rect = args.virtual_rect;
    input.last_region = args.last_region;
    POINT cursor{};
    GetCursorPos(&cursor);
    input.cursor = {cursor.x, cursor.y};
    auto outcome = show_overlay(std::move(input), bright.bitmap(), dimmed->bitmap(), started,
                                put_clipboard_text);
    KeptDimmed::instance().give_back(std::move(*dimmed));
    return outcome;
}

}  // namespace mv_core::win::overlay
