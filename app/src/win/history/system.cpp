/*
 * Builds the history commands' hooks for the clipboard, the cursor, pins and write claims.
 * windows_history_system takes the claim as a ready callback; app_history_system supplies one that
 * looks up the shell's grants through a weak pointer at each call.
 */
#include "app/src/win/history/system.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>

#include "app/src/state/app_state.h"
#include "app/src/win/app/app.h"
#include "app/src/win/state/pins.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/pin/service.h"

namespace mirvane_lib::win::history {
namespace {

namespace pin = mv_core::win::pin;

// Answers nullopt when Windows gives no position, which leaves the fallback to the caller.
std::optional<mv_core::Point> cursor_position() {
    POINT point{};
    if (!GetCursorPos(&point)) return std::nullopt;
    return mv_core::Point{point.x, point.y};
}

// Hands the pin thread the image at `at` (started on the first pin).
mv_core::Status<> show_pin(mirvane_lib::state::AppState& state, mv_core::image::Image image,
                           mv_core::Point at) {
    pin::PinCommand::Show show;
    show.width = image.width();
    show.height = image.height();
    show.x = at.x;
    show.y = at.y;
    // Stays behind the reads of width and height, because take_pixels consumes the image.
    show.pixels = std::move(image).take_pixels();
    return win::state::show_pin(state, std::move(show));
}

}  // namespace

// The type of claim_write is taken from the HistorySystem member, so the two cannot drift apart.
mirvane_lib::history::HistorySystem windows_history_system(
    mirvane_lib::state::AppState& state,
    decltype(mirvane_lib::history::HistorySystem::claim_write) claim_write) {
    mirvane_lib::history::HistorySystem system;
    system.claim_write = std::move(claim_write);
    system.put_clipboard = [](std::span<const std::uint8_t> dib,
                              std::span<const std::uint8_t> png) {
        return mv_core::win::clipboard::put(dib, png, {});
    };
    system.cursor = cursor_position;
    system.show_pin = [&state](mv_core::image::Image image, mv_core::Point at) {
        // This is the helper above, which takes an image and a point, not the function of the same
        // name in win::state.
        return show_pin(state, std::move(image), at);
    };
    return system;
}

mirvane_lib::history::HistorySystem app_history_system(
    mirvane_lib::state::AppState& state, const std::weak_ptr<mirvane_lib::win::app::App>& app) {
    auto claim = [app](std::string_view path)
        -> mv_core::Result<std::string, mirvane_lib::shell::PathRefusal> {
        auto owner = app.lock();
        // has_shell is asked before shell() is used. An app that is gone and one without a shell
        // both answer a plain refusal.
        if (!owner || !owner->has_shell()) return mirvane_lib::shell::PathRefusal::NotGranted;
        return owner->shell().grants().claim_write(path);
    };
    return windows_history_system(state, std::move(claim));
}

}  // namespace mirvane_lib::win::history
