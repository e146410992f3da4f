/*
 * Prepares one overlay run: it makes a dimmed copy of the frozen grab, gathers the model's input
 * from the arguments and hands both bitmaps to show_overlay. The grab is borrowed and must stay
 * alive throughout, while the dimmed copy belongs to this call and goes when it returns.
 */
#include "mv-core/src/win/overlay/run.h"

#include <windows.h>

#include <chrono>

#include "mv-core/src/image/dim.h"
#include "mv-core/src/overlay/model.h"
#include "mv-core/src/win/overlay/window.h"

namespace mv_core::win::overlay {

using mv_core::overlay::OverlayInput;
using mv_core::overlay::OverlayOutcome;

Result<OverlayOutcome> run_overlay(OverlayArgs args, PutText put_text) {
    const auto started = std::chrono::steady_clock::now();
    const screen::ScreenBitmap& grab = *args.screen;
    auto dimmed = screen::create_dib(grab.width(), grab.height());
    if (!dimmed) return dimmed.error();
    GdiFlush();  // the grab's bits must be final before they are read
    image::dim_for_overlay(grab.pixels(), dimmed->pixels());

    OverlayInput input;
    input.monitors = std::move(args.monitors);
    input.candidates.reserve(args.candidates.size());
    // The order is kept, so the front-most window stays first.
    for (const auto& candidate : args.candidates) input.candidates.push_back(candidate.rect);
    input.settings = std::move(args.settings);
    // The model reads the grab's own pixels through this view, with rows of width times bytes per
    // pixel and no padding.
    input.frozen = {grab.bits(), std::uint64_t{grab.width()} * image::kBytesPerPixel, grab.width(),
                    grab.height()};
    input.virtual_rect = args.virtual_rect;
    input.last_region = args.last_region;
    POINT cursor{};
    GetCursorPos(&cursor);
    input.cursor = {cursor.x, cursor.y};
    return show_overlay(std::move(input), grab.bitmap(), dimmed->bitmap(), started, put_text);
}

}  // namespace mv_core::win::overlay
