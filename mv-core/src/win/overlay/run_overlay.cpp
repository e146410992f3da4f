#include "mv-core/src/win/overlay/run_overlay.h"

#include <windows.h>

#include <chrono>
#include <cstring>
#include <string>

#include "mv-core/src/image/dim.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/overlay/window.h"
#include "mv-core/src/win/utf16.h"

namespace mv_core::win::overlay {
namespace {

// The colour copy: the text as CF_UNICODETEXT in a movable block that the
// clipboard takes over.
bool put_clipboard_text(const std::string& text) {
    const std::wstring wide = to_utf16(text);
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, bytes));
    void* target = block ? GlobalLock(block.get()) : nullptr;
    if (!target) return false;
    std::memcpy(target, wide.c_str(), bytes);
    GlobalUnlock(block.get());
    if (!OpenClipboard(nullptr)) return false;
    const bool done = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, block.get());
    if (done) block.release();
    CloseClipboard();
    return done;
}

}  // namespace

Result<mv_core::overlay::OverlayOutcome> run_overlay(OverlayArgs args) {
    const auto started = std::chrono::steady_clock::now();
    const screen::ScreenBitmap& bright = args.screen;
    auto dimmed = screen::create_dib(bright.width(), bright.height());
    if (!dimmed) return std::move(dimmed).error();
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
    return show_overlay(std::move(input), bright.bitmap(), dimmed->bitmap(), started,
                        put_clipboard_text);
}

}  // namespace mv_core::win::overlay
